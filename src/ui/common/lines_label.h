#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace quelmo {

// A plain text wrapped at word boundaries (anywhere inside a word longer than the line) on at most
// `maxLines` lines, any number when absent; the last line is cut with an ellipsis when more text
// follows, and a cut text shows whole in the tooltip. Line breaks in the text are kept. Its height
// follows its width; it takes the width its layout gives it, down to the ellipsis alone.
// `reservedLines` keeps that many lines of height even for a shorter text, so that texts of one
// and two lines side by side (the tiles of a row) line up.
//     auto *type = new LinesLabel(room.roomType->label.value_or(QString()), 2);
class LinesLabel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LinesLabel)

public:
    explicit LinesLabel(const QString &text = {}, std::optional<int> maxLines = std::nullopt,
                        QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    void setReservedLines(int lines);
    void setAlignment(Qt::Alignment alignment);

    // The lines as drawn at `width`, the current width when absent.
    QStringList lines(std::optional<int> width = std::nullopt) const;
    bool isCut() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The lines at `available` px and whether the last one was cut.
    struct LaidOut
    {
        int width = -1; // -1: nothing laid out yet
        QStringList lines;
        bool cut = false;
    };
    // The lines at `available` px, laid out again only when the width asked for is another than
    // last time's or the text or the font changed since: the layouts ask the height for the same
    // width many times over.
    const LaidOut &laidOut(int available) const;
    LaidOut layoutLines(int available) const;
    void followCut();

    QString m_text;
    std::optional<int> m_maxLines;
    int m_reservedLines = 1;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    mutable LaidOut m_laidOut;
};

} // namespace quelmo
