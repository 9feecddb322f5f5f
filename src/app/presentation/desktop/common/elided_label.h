#pragma once

#include <QLabel>

namespace quelmo {

// A plain text on one line, cut with an ellipsis when its place is narrower than the text. Its
// size hint is the whole text; it may shrink down to the ellipsis alone. Text colour and font come
// from its palette and font (see setTextStyle).
class ElidedLabel final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ElidedLabel)

public:
    explicit ElidedLabel(const QString &text = {}, QWidget *parent = nullptr);

    // The text as drawn at the current width.
    QString displayedText() const;
    bool isElided() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quelmo
