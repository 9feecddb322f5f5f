#pragma once

#include <QLabel>
#include <QMargins>
#include <QString>

#include <array>

namespace quelmo {

// A plain label wrapped at word boundaries that keeps the heights it gave for the last few widths
// asked, until its text, font, style, margins, indent, alignment or format change: the layouts ask
// a wrapped label's height again and again, at a handful of widths, as they settle (a stack asks
// every page it holds, the hidden ones too), and QLabel lays its whole text out at each question.
//     auto *empty = new WrappedLabel(loc.pick(u"Aucune arrivée", u"No arrival"));
class WrappedLabel final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WrappedLabel)

public:
    explicit WrappedLabel(const QString &text = {}, QWidget *parent = nullptr);

    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;

private:
    // What the kept heights were measured with, besides the width.
    struct Measured
    {
        QString text;
        QFont font;
        QMargins margins;
        int indent = 0;
        int margin = 0;
        Qt::Alignment alignment;
        Qt::TextFormat format = Qt::AutoText;
        bool wrapped = false;
        friend bool operator==(const Measured &, const Measured &) = default;
    };
    struct Height
    {
        int width = -1;
        int height = 0;
    };
    Measured measured() const;
    void forget() const;

    mutable Measured m_measured;
    mutable std::array<Height, 4> m_heights;
    mutable std::size_t m_next = 0;
};

} // namespace quelmo
