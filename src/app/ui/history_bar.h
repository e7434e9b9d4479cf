// SPDX-License-Identifier: GPL-3.0-or-later
// The undo and redo of the main window: the actions acUndo "Отменить"
// (Ctrl+Z) and acRedo "Вернуть" (Ctrl+Shift+Z, Ctrl+Y), which work on
// every page, and the list acHistory "История операций"; their buttons sit
// in the window's status bar. The hints name the operation the action takes back
// or puts back; they follow every commit. A page's text editor keeps its
// own Ctrl+Z while it has the focus.
#pragma once

#include <QWidget>

class QAction;

namespace velmara {

class Database;
class UserInteraction;

class HistoryBar : public QWidget {
    Q_OBJECT

  public:
    HistoryBar(Database& db, UserInteraction& ui, QWidget* parent = nullptr);

    QAction* undoAction() const { return undo_; }
    QAction* redoAction() const { return redo_; }
    // The texts and states of the actions, as the history now stands.
    void refresh();

  private:
    Database& db_;
    UserInteraction& ui_;
    QAction* undo_ = nullptr;
    QAction* redo_ = nullptr;
    QAction* list_ = nullptr;
};

}  // namespace velmara
