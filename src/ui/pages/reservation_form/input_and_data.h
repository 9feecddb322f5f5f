#pragma once

#include "ui/common/custom_input.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace quelmo {

class ElidedLabel;

struct BuildInputOptions
{
    QString text{};             // the field's text at first
    bool isExpanded = true;     // takes the free width of its row (shared with other expanded ones)
    bool isReadOnly = false;    // shows its text, cannot be edited
    InputValidator validator{}; // none: the field is never refused
    int messageLines = 1;       // the lines its message may take (CustomInput)
};

// A labelled text field of the reservation forms: the label, the field, and under it the message
// of a failed check (CustomInput). Checked only when the form calls validate().
//     auto *name = buildInput(loc.pick(u"Nom complet", u"Full name"), {.validator = required});
//     auto *ref = buildInput(u"Reference"_s, {.text = *reservation.reference, .isReadOnly = true});
CustomInput *buildInput(const QString &label, BuildInputOptions options = {}, QWidget *parent = nullptr);

struct CustomDataOptions
{
    std::optional<QColor> forecColor{}; // the normal text colour when absent
    std::optional<int> maxLines{};      // no limit when absent
};

// A label over a value: the label in grey at 12 px on one line cut with an ellipsis, 2 px, then
// the value (empty text when none) on at most maxLines lines, the last one cut with an ellipsis.
class CustomData final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomData)

public:
    CustomData(const QString &label, const std::optional<QString> &value, CustomDataOptions options = {},
               QWidget *parent = nullptr);

    QString label() const;
    QString value() const;
    // The value as drawn at the current width (cut lines end with an ellipsis).
    QString displayedValue() const;

private:
    ElidedLabel *m_label;
    QWidget *m_value;
};

CustomData *customData(const QString &label, const std::optional<QString> &value,
                       CustomDataOptions options = {}, QWidget *parent = nullptr);

} // namespace quelmo
