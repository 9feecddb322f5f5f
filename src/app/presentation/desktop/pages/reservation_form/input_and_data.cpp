/*
 * Builds the reservation form's labelled inputs and read-only data fields. CustomData stacks a
 * small grey label over its value. The value is one eliding line when maxLines is 1, and otherwise
 * a LinesLabel that wraps the text and cuts its last allowed line with an ellipsis. LinesLabel
 * computes its lines on demand from a width, and the same computation drives its height-for-width,
 * its painting and displayedValue, so what is measured, drawn and read back agree.
 */
#include "app/presentation/desktop/pages/reservation_form/input_and_data.h"

#include "app/presentation/desktop/common/elided_label.h"
#include "app/presentation/desktop/common/text_style.h"
#include "core/ui_data.h"

#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

namespace quelmo {
namespace {

// A plain text wrapped at word boundaries on at most `maxLines` lines (any number when absent),
// the last line shown cut with an ellipsis when more text follows.
class LinesLabel final : public QWidget
{
public:
    LinesLabel(const QString &text, std::optional<int> maxLines, QWidget *parent)
        : QWidget(parent)
        , m_text(text)
        , m_maxLines(maxLines)
    {
        // Height-for-width lets the layout give the label as many lines as its width needs.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    const QString &text() const { return m_text; }

    // The lines as drawn at `width`.
    QStringList lines(int width) const
    {
        QStringList result;
        if (width <= 0)
            return result;
        QString text = m_text;
        // Newlines become Unicode line separators, which QTextLayout treats as forced breaks.
        text.replace(u'\n', QChar::LineSeparator);
        QTextLayout layout(text, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            // On the last allowed line, when text remains past it, everything from that line on is
            // elided into one line, with forced breaks turned back into spaces, and the layout
            // stops.
            if (m_maxLines && result.size() + 1 == *m_maxLines &&
                line.textStart() + line.textLength() < text.size()) {
                const QString rest = text.mid(line.textStart()).replace(QChar::LineSeparator, u' ');
                result.append(fontMetrics().elidedText(rest, Qt::ElideRight, width));
                break;
            }
            // Each line is trimmed, so the space a wrap falls on is not drawn.
            result.append(text.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        // Empty text still gives one empty line, so the field keeps one line's height.
        if (result.isEmpty())
            result.append(QString());
        return result;
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        return int(lines(width).size()) * fontMetrics().lineSpacing();
    }
    QSize sizeHint() const override
    {
        // The preferred width fits the whole text on one line, with newlines counted as spaces,
        // plus one pixel; the height follows from that width.
        const int width = fontMetrics().horizontalAdvance(QString(m_text).replace(u'\n', u' ')) + 1;
        return {width, heightForWidth(width)};
    }
    QSize minimumSizeHint() const override
    {
        // At its narrowest the label still has room for an ellipsis on one line.
        return {fontMetrics().horizontalAdvance(QStringLiteral("…")), fontMetrics().lineSpacing()};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        int y = 0;
        for (const QString &line : lines(width())) {
            painter.drawText(QRect(0, y, width(), fontMetrics().lineSpacing()),
                             Qt::AlignLeft | Qt::AlignVCenter, line);
            y += fontMetrics().lineSpacing();
        }
    }

private:
    QString m_text;
    std::optional<int> m_maxLines;
};

} // namespace

CustomInput *buildInput(const QString &label, BuildInputOptions options, QWidget *parent)
{
    auto *input = customInput(
        label, {.validator = std::move(options.validator), .readOnly = options.isReadOnly}, parent);
    input->setText(options.text);
    // Expanding takes spare width in the row; Maximum keeps the input at or below its size hint.
    input->setSizePolicy(options.isExpanded ? QSizePolicy::Expanding : QSizePolicy::Maximum,
                         QSizePolicy::Preferred);
    return input;
}

CustomData::CustomData(const QString &label, const std::optional<QString> &value, CustomDataOptions options,
                       QWidget *parent)
    : QWidget(parent)
    , m_label(new ElidedLabel(label, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setTextStyle(m_label, {.color = UIData::colors().grey, .size = UIData::sizes().small});
    column->addWidget(m_label);
    column->addSpacing(2);
    const QString text = value.value_or(QString());
    // A maxLines of 1 uses the eliding label; any other value, absent included, uses LinesLabel.
    if (options.maxLines == 1)
        m_value = new ElidedLabel(text, this);
    else
        m_value = new LinesLabel(text, options.maxLines, this);
    if (options.forecColor)
        setTextStyle(m_value, {.color = *options.forecColor});
    column->addWidget(m_value);
    column->addStretch(1);
}

QString CustomData::label() const
{
    return m_label->text();
}

QString CustomData::value() const
{
    if (const auto *one = qobject_cast<const ElidedLabel *>(m_value))
        return one->text();
    // LinesLabel has no Q_OBJECT, so qobject_cast cannot find it; any value widget that is not an
    // ElidedLabel was built as a LinesLabel in the constructor.
    return static_cast<const LinesLabel *>(m_value)->text();
}

QString CustomData::displayedValue() const
{
    if (const auto *one = qobject_cast<const ElidedLabel *>(m_value))
        return one->displayedText();
    // Gives the lines as drawn at the widget's current width, joined by newlines.
    return static_cast<const LinesLabel *>(m_value)->lines(m_value->width()).join(u'\n');
}

CustomData *customData(const QString &label, const std::optional<QString> &value, CustomDataOptions options,
                       QWidget *parent)
{
    return new CustomData(label, value, options, parent);
}

} // namespace quelmo
