// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ui/options_page.h"

#include <QCheckBox>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "app/ui/services.h"
#include "settings/options.h"
#include "support/test_world.h"

namespace velmara {
namespace {

// A changed option is written to the settings table at once and announced;
// the shown values being put into the controls at start is no change.
TEST(OptionsPageTest, AChangedOptionIsWrittenAndAnnounced) {
    test::TestWorld w;
    Session& s = w.s();
    OptionsPage page(servicesOf(s));
    QSignalSpy spy(&s.optionsNotifier, &OptionsNotifier::changed);
    page.started();
    EXPECT_EQ(spy.count(), 0);

    auto* box = page.findChild<QCheckBox*>(QStringLiteral("cbRCopy"));
    ASSERT_NE(box, nullptr);
    const bool was = s.options.cbRCopy;
    box->click();
    EXPECT_EQ(s.options.cbRCopy, !was);
    EXPECT_EQ(spy.count(), 1);

    auto again = w.reopen();
    Options stored;
    OptionsSetProcess(*again, stored, false, w.clock.today(), s.formats.shortDateFormat(), 1);
    EXPECT_EQ(stored.cbRCopy, !was);
}

}  // namespace
}  // namespace velmara
