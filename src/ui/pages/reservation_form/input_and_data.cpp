/*
 * Builds the reservation form's labelled inputs and its read-only label-and-value blocks.
 * buildInput hands its options to customInput, then sets the first text and the width policy.
 * CustomData shows a small grey label above a value whose widget type depends on maxLines. Its
 * getters tell the two value kinds apart at run time.
 */
#include "ui/pages/reservation_form/input_and_data.h"

#include "ui/common/elided_label.h"
#include "ui/common/lines_label.h"
#include "ui/common/text_style.h"
#include "base/ui_data.h"

#include <QVBoxLayout>

namespace quelmo {

CustomInput *buildInput(const QString &label, BuildInputOptions options, QWidget *parent)
{
    auto *input = customInput(
        label, {.validator = std::move(options.validator),
                .readOnly = options.isReadOnly,
                .messageLines = options.messageLines}, parent);
    input->setText(options.text);
    // When isExpanded is false, Maximum keeps the input from growing past its size hint; when
    // true, it widens with the layout.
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
    // A maxLines of 1 gives a single eliding line. Any other value gives a LinesLabel limited to
    // that many lines.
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
    // Any value widget that is not an ElidedLabel was built as a LinesLabel by the constructor, so
    // the static cast relies on that.
    return static_cast<const LinesLabel *>(m_value)->text();
}

QString CustomData::displayedValue() const
{
    if (const auto *one = qobject_cast<const ElidedLabel *>(m_value))
        return one->displayedText();
    // The shown lines are joined with newlines, so the result matches what is on screen rather
    // than the full text.
    return static_cast<const LinesLabel *>(m_value)->lines().join(u'\n');
}

CustomData *customData(const QString &label, const std::optional<QString> &value, CustomDataOptions options,
                       QWidget *parent)
{
    return new CustomData(label, value, options, parent);
}

} // namespace quelmo
