#pragma once

#include <QFont>
#include <QLabel>
#include <QString>

namespace quelmo {

// A plain text on one line, cut with an ellipsis when its place is narrower than the text; a cut
// text shows whole in the label's tooltip (unless the label was given a tooltip of its own). Its
// size hint is the whole text on one line, and one line high even while it is empty; it may shrink
// down to the ellipsis alone. Text colour and font come from its palette and font (see setTextStyle).
class ElidedLabel : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ElidedLabel)

public:
    explicit ElidedLabel(const QString &text = {}, QWidget *parent = nullptr);

    // The text as drawn at the current width.
    QString displayedText() const;
    bool isElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The tooltip follows the cut: the whole text while cut, none once it fits.
    void followCut();

    bool m_ownToolTip = false; // the tooltip shown is the one followCut() set
    // The text as last cut, with what it was cut for: a paint, a resize and the tooltip's check
    // each ask for it, and cutting lays the whole text out again.
    struct Cut
    {
        QString whole;
        int width = -1;
        QFont font;
        int dpi = 0;
        QString shown;
    };
    mutable Cut m_cut;
};

} // namespace quelmo
