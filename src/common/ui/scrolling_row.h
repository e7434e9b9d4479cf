// SPDX-License-Identifier: GPL-3.0-or-later
// A row of controls that scrolls sideways when its place is narrower than
// the controls, so that no control row holds the main window wider than the
// screen. As wide as the row wants when there is room; its height grows by
// the scroll bar only while the bar is shown.
#pragma once

#include <QScrollArea>

class QLayout;

namespace velmara {

class ScrollingRow : public QScrollArea {
    Q_OBJECT

  public:
    // Takes `row` (a layout not yet set on any widget) into the scroll area.
    explicit ScrollingRow(QLayout* row, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    // Shows or hides the bar's room after a change of the width or of the
    // controls (a longer total, say).
    void followWidth();
    bool barShown_ = false;
};

}  // namespace velmara
