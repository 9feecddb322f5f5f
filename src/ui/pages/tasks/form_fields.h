#pragma once

#include "ui/common/choice_field.h"
#include "ui/common/custom_input.h"

#include <QLabel>
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <optional>

class QDateTime;
class QLineEdit;
class QPlainTextEdit;

namespace quelmo {

class AppLocalizations;
class ElidedLabel;
class FieldMessage;

// A labelled text area of `lines` lines, never checked.
class TextAreaField final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextAreaField)

public:
    TextAreaField(const QString &label, int lines, QWidget *parent = nullptr);

    QPlainTextEdit *textEdit() const { return m_edit; }
    QString text() const;
    void setText(const QString &text);

private:
    QPlainTextEdit *m_edit;
};

// The search field of the lists: the hint "Search..." / "Recherche...", a grey search icon at its
// start, white, with a pale blue outline.
QLineEdit *searchField(const AppLocalizations &loc, QWidget *parent = nullptr);

// A date in the short numeric form of the language: 3/5/2026 in English, 05/03/2026 in French;
// empty for none.
QString formatShortDate(const std::optional<QDateTime> &date, const AppLocalizations &loc);

} // namespace quelmo
