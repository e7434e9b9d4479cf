// SPDX-License-Identifier: GPL-3.0-or-later
// TdlgSovet ("Информация"): one tip about the program at a time. Created once
// at start, it lives for the whole run and keeps its controls between
// showings; shown at the end of the start (unless switched off) and from the
// tips button of the expense page.
//
// Below the visible area lies the editor of the tips, brought into view by a
// double click on the picture (the dialog becomes 2.5 times as high). The
// editor owns its view of tbS: the unseen tips in Code order, or all of them
// after "-".
#pragma once

#include <QDialog>

#include "reminders/tips.h"
#include "store/table_view.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QTextEdit;

namespace velmara {

class DataGrid;
struct Options;

class TdlgSovet : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kWidth = 460;
    static constexpr int kHeight = 300;

    TdlgSovet(Database& db, UserInteraction& ui, Options& options, QWidget* parent = nullptr);
    Tips& tips() { return tips_; }
    TableView& editorView() { return editorView_; }
    void showTip();  // fills the controls from the displayed tip
    // Image1DblClick: the editor comes into view.
    void openEditor();

  protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void done(int r) override;

  private:
    QGroupBox* buildEditor();
    void showEditedText();  // the text box of the editor follows its grid
    void keepEditedText();  // what was typed there goes into the tip

    Database& db_;
    UserInteraction& ui_;
    Options& options_;
    Tips tips_;
    TableView editorView_;
    QWidget* visible_ = nullptr;
    QGroupBox* editor_ = nullptr;
    QLabel* picture_ = nullptr;
    QLabel* caption_ = nullptr;
    QTextEdit* memo_ = nullptr;
    QCheckBox* dontShow_ = nullptr;
    DataGrid* grid_ = nullptr;
    QPlainTextEdit* editMemo_ = nullptr;
    bool filling_ = false;  // the editor's text box is being filled from the tip
    bool edited_ = false;   // its text was typed since
};

}  // namespace velmara
