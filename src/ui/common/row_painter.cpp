#include "ui/common/row_painter.h"

#include "base/ui_data.h"
#include "platform/widgets/svg_icon.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>

namespace quelmo {
namespace {

constexpr int textGap = 2;
constexpr int badgeSpacing = 8;
constexpr int badgeLineSpacing = 5;
constexpr int buttonSpacing = 5;

// One text of a cell, broken into the lines it shows.
struct LaidText
{
    QFont font;
    QColor color;
    QStringList lines;
    bool cut = false;
};

LaidText layText(const CellText &text, int width, const QFont &base, int defaultSize)
{
    LaidText laid{.font = sizedFont(base, text.size > 0 ? text.size : defaultSize, text.weight),
                  .color = text.color.value_or(UIData::colors().black),
                  .lines = {},
                  .cut = false};
    const QFontMetrics metrics(laid.font);
    const int maxLines = std::max(1, text.lines);
    if (text.text.isEmpty())
        return laid;
    if (!text.whole && maxLines == 1) {
        const QString shown = metrics.elidedText(text.text, Qt::ElideRight, width);
        laid.cut = shown != text.text;
        laid.lines.append(shown);
        return laid;
    }
    // Lines break between words only: a word is never split.
    QTextLayout layout(text.text, laid.font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const QString part = text.text.mid(line.textStart(), line.textLength()).trimmed();
        // A text that may be cut stops at its last line, or at a word wider than the cell, with
        // what is left elided into that line.
        const bool tooWide = line.naturalTextWidth() > width;
        if (!text.whole && (laid.lines.size() == maxLines - 1 || tooWide)) {
            const QString rest = text.text.mid(line.textStart()).trimmed();
            const QString shown = metrics.elidedText(rest, Qt::ElideRight, width);
            laid.cut = shown != rest;
            laid.lines.append(shown);
            break;
        }
        laid.lines.append(part);
    }
    layout.endLayout();
    return laid;
}

void drawBadge(QPainter &painter, const QRect &rect, const CellBadge &badge, const QFont &font,
               const QString &shown)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), UIData::radius().small,
                        UIData::radius().small);
    painter.fillPath(path, badge.backColor);
    if (badge.border) {
        painter.setPen(QPen(badge.foreColor, 1));
        painter.drawPath(path);
    }
    painter.setFont(font);
    painter.setPen(badge.foreColor);
    painter.drawText(rect.marginsRemoved(badge.padding), Qt::AlignLeft | Qt::AlignVCenter, shown);
    painter.restore();
}

void layCell(QPainter *painter, const QRect &cell, const Cell &content, const RowStyle &style,
             const QFont &base, const std::optional<QPoint> &hover, RowGeometry &geometry)
{
    // Texts, stacked and standing in the middle of the cell.
    QList<LaidText> texts;
    int textsHeight = 0;
    bool cut = false;
    for (const CellText &text : content.texts) {
        texts.append(layText(text, cell.width(), base, style.textSize));
        const QFontMetrics metrics(texts.back().font);
        textsHeight += int(std::max<qsizetype>(1, texts.back().lines.size())) * metrics.lineSpacing();
        cut = cut || texts.back().cut;
    }
    textsHeight += textGap * int(std::max<qsizetype>(0, texts.size() - 1));
    if (cut) {
        QStringList whole;
        for (const CellText &text : content.texts)
            whole.append(text.text);
        geometry.tips.append({.rect = cell, .action = {}, .toolTip = whole.join(QLatin1Char('\n'))});
    }
    if (painter) {
        int y = cell.top() + (cell.height() - textsHeight) / 2;
        for (const LaidText &text : texts) {
            const QFontMetrics metrics(text.font);
            painter->setFont(text.font);
            painter->setPen(text.color);
            for (const QString &line : text.lines) {
                painter->drawText(QPoint(cell.left(), y + metrics.ascent()), line);
                y += metrics.lineSpacing();
            }
            if (text.lines.isEmpty())
                y += metrics.lineSpacing();
            y += textGap;
        }
    }

    // Badges, side by side, onto further lines when the cell is too narrow.
    if (!content.badges.isEmpty()) {
        struct Placed
        {
            QRect rect;
            QFont font;
            QString shown;
        };
        QList<Placed> placed;
        int x = cell.left(), y = 0, lineHeight = 0;
        for (const CellBadge &badge : content.badges) {
            const QFont font = sizedFont(base, badge.textSize, QFont::Normal);
            const QFontMetrics metrics(font);
            const int room = cell.width() - badge.padding.left() - badge.padding.right();
            const QString shown = metrics.elidedText(badge.label, Qt::ElideRight, std::max(0, room));
            const QSize size(metrics.horizontalAdvance(shown) + badge.padding.left() + badge.padding.right() +
                                 1,
                             metrics.height() + badge.padding.top() + badge.padding.bottom());
            if (x > cell.left() && x + size.width() > cell.right() + 1) {
                x = cell.left();
                y += lineHeight + badgeLineSpacing;
                lineHeight = 0;
            }
            placed.append({QRect(QPoint(x, y), size), font, shown});
            x += size.width() + badgeSpacing;
            lineHeight = std::max(lineHeight, size.height());
        }
        const int top = cell.top() + (cell.height() - (y + lineHeight)) / 2;
        for (qsizetype i = 0; i < placed.size(); ++i) {
            const QRect rect = placed[i].rect.translated(0, top);
            const CellBadge &badge = content.badges[i];
            if (placed[i].shown != badge.label)
                geometry.tips.append({.rect = rect, .action = {}, .toolTip = badge.label});
            if (!badge.action.isEmpty())
                geometry.actions.append({.rect = rect, .action = badge.action, .toolTip = {}});
            if (painter)
                drawBadge(*painter, rect, badge, placed[i].font, placed[i].shown);
        }
    }

    // Buttons, in a row from the start of the cell.
    int x = cell.left();
    for (const CellButton &button : content.buttons) {
        const int side = button.size + 4;
        const QRect rect(x, cell.top() + (cell.height() - side) / 2, side, side);
        geometry.actions.append({.rect = rect, .action = button.action, .toolTip = button.toolTip});
        if (painter) {
            if (hover && rect.contains(*hover)) {
                painter->save();
                painter->setRenderHint(QPainter::Antialiasing);
                painter->setPen(Qt::NoPen);
                painter->setBrush(UIData::withOpacity(UIData::colors().primary, 0.1));
                painter->drawEllipse(rect);
                painter->restore();
            }
            const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
            const QPixmap icon = widgets::renderSvg(button.icon, QSize(button.size, button.size),
                                                    button.tint.value_or(QColor()), ratio);
            painter->drawPixmap(rect.left() + 2, rect.top() + 2, icon);
        }
        x += side + buttonSpacing;
    }
}

} // namespace

QStringList Cell::words() const
{
    QStringList words;
    for (const CellText &text : texts)
        words.append(text.text);
    for (const CellBadge &badge : badges)
        words.append(badge.label);
    for (const CellButton &button : buttons)
        words.append(button.toolTip);
    return words;
}

RowGeometry layoutRow(QPainter *painter, const QRect &rect, const RowCells &cells, const RowStyle &style,
                      const QFont &font, std::optional<QPoint> hover)
{
    RowGeometry geometry;
    geometry.cells = columnRects(style.columns, rect.marginsRemoved(style.padding), style.spacing);
    if (painter)
        painter->save();
    for (qsizetype i = 0; i < cells.size() && i < geometry.cells.size(); ++i)
        layCell(painter, geometry.cells[i], cells[i], style, font, hover, geometry);
    if (painter)
        painter->restore();
    return geometry;
}

void roundedFill(QPainter &painter, const QRectF &rect, qreal radius, const QColor &fill,
                 const std::optional<QColor> &border)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, fill);
    if (border) {
        painter.setPen(QPen(*border, 1));
        painter.drawPath(path);
    }
}

QFont sizedFont(QFont font, int pixels, QFont::Weight weight)
{
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

int rowHeightFor(const QFont &font, int size, int lines, const QMargins &padding)
{
    return QFontMetrics(sizedFont(font, size, QFont::Normal)).lineSpacing() * std::max(1, lines) +
           padding.top() + padding.bottom();
}

} // namespace quelmo
