#include "app/ui/dialogs.h"

#include "app/session.h"
#include "common/ui/qt_interaction.h"

namespace velmara {

void registerDialogs(QtInteraction& ui, Session& s) {
    (void)ui;
    (void)s;
}

}  // namespace velmara
