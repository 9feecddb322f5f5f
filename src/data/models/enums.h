#pragma once

#include <QColor>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringView>

#include <concepts>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace quelmo {

class AppLocalizations;

// The states and kinds of the hotel's records. Each constant has:
//   - its constant name, the form stored in the database ("toInspect"): constantName(),
//     enumFromConstantName() (exact, case included; an unknown name throws InvalidEnumNameError);
//   - its JSON name, the form exchanged with the server ("to_inspect"): jsonName(),
//     enumFromJsonName() (exact), enumFromJson() (with the fallbacks the models rely on);
//   - a French and an English label (all but HotelType): toTranslate();
//   - for some, a display colour: toColor() / getColor();
//   - a diagnostic text form "HKStatus.toInspect": toString().
// The constants are declared in the order of their index; enumValues<E>() lists them so.

enum class StayStatus { expected, checkedIn, checkedOut, noShow };
enum class PaymentStatus { pending, partial, paid, refunded };
enum class HKStatus { clean, dirty, toInspect, cleaning, doNotDisturb, maintenance };
enum class OccupancyStatus { available, occupied };
enum class ClientType { individual, company };
enum class FidelityStatus { newClient, partner, silver, platinum, gold };
enum class TaskPriority { low, medium, high, urgent };
enum class TaskStatus { todo, doing, done };
enum class UserRole { admin, manager, reception, housekeeper, maintenance, housewife, owner, investor };
enum class HotelType { hotel, inn, residence };

template<class E>
concept AppEnum = std::same_as<E, StayStatus> || std::same_as<E, PaymentStatus> ||
    std::same_as<E, HKStatus> || std::same_as<E, OccupancyStatus> || std::same_as<E, ClientType> ||
    std::same_as<E, FidelityStatus> || std::same_as<E, TaskPriority> || std::same_as<E, TaskStatus> ||
    std::same_as<E, UserRole> || std::same_as<E, HotelType>;

// The enumerations with French and English labels: every one but HotelType.
template<class E>
concept LabelledEnum = AppEnum<E> && !std::same_as<E, HotelType>;

// A stored enumeration text that names no constant. Carries the text as the invalid value and the
// argument name "name"; message() is "No enum value with that name".
class InvalidEnumNameError : public std::invalid_argument
{
public:
    explicit InvalidEnumNameError(QString invalidValue);

    const QString &invalidValue() const { return m_invalidValue; }
    QString argumentName() const { return QStringLiteral("name"); }
    QString message() const { return QStringLiteral("No enum value with that name"); }

private:
    QString m_invalidValue;
};

// "HKStatus"
template<AppEnum E>
QString enumTypeName();
// Every constant in declaration order.
template<AppEnum E>
QList<E> enumValues();

// The stored form: the constant's name exactly as declared ("doNotDisturb").
template<AppEnum E>
QString constantName(E value);
// The first constant whose name equals `name` letter for letter; InvalidEnumNameError otherwise.
template<AppEnum E>
E enumFromConstantName(QStringView name);

// The server's form ("do_not_disturb").
template<AppEnum E>
QString jsonName(E value);
// The constant whose JSON name equals `name` exactly (case-sensitive, no trimming), or nothing.
template<AppEnum E>
std::optional<E> enumFromJsonName(QStringView name);

// "StayStatus.checkedIn"
template<AppEnum E>
QString toString(E value);

// The French label when `localizations` is the French localisations object, else the English one.
template<LabelledEnum E>
QString toTranslate(E value, const AppLocalizations &localizations);

// Reading an enumeration from a server record (the models' fromJson). The JSON value is compared
// with the JSON names; what no match and an absent or null value give:
//   StayStatus, PaymentStatus, HKStatus, OccupancyStatus, ClientType, FidelityStatus:
//       no match -> the first constant (expected, pending, clean, available, individual,
//       newClient); absent or null -> JsonConversionError (data/models/json_helpers.h);
//   TaskPriority, TaskStatus: both -> low / todo;
//   UserRole: both -> no role (std::nullopt);
//   HotelType: no match -> hotel; absent or null -> no type (std::nullopt).
// A value that is not text matches no name. The result is std::optional<E> for UserRole and
// HotelType, E for the others.
template<class E>
inline constexpr bool enumMayBeAbsentInJson = std::same_as<E, UserRole> || std::same_as<E, HotelType>;
template<AppEnum E>
using JsonEnum = std::conditional_t<enumMayBeAbsentInJson<E>, std::optional<E>, E>;
template<AppEnum E>
JsonEnum<E> enumFromJson(const QJsonValue &value);

// Writing to a server record: the JSON name, or null for an absent value.
template<AppEnum E>
QJsonValue enumToJson(E value)
{
    return jsonName(value);
}
template<AppEnum E>
QJsonValue enumToJson(const std::optional<E> &value)
{
    return value ? QJsonValue(jsonName(*value)) : QJsonValue(QJsonValue::Null);
}

// Display colours, from UIData's palette.
QColor toColor(PaymentStatus value);
QColor getColor(HKStatus value);
QColor getColor(OccupancyStatus value);
QColor getColor(FidelityStatus value);
QColor toColor(TaskPriority value);
QColor toColor(TaskStatus value);

// The icon of a housekeeping status, a compiled-in SVG resource such as
// ":/assets/images/house_keeper/check.svg" (the images of this application are SVG drawings), shown
// hkStatusIconHeight units high.
QString iconPath(HKStatus value);
inline constexpr int hkStatusIconHeight = 25;

// The named conversions of the housekeeping status, the loyalty level and the role, by JSON name.
QString toName(HKStatus value); // the JSON name
template<class E>
struct FromName;
template<>
struct FromName<HKStatus>
{
    using Result = HKStatus; // clean when no name matches
};
template<>
struct FromName<FidelityStatus>
{
    using Result = FidelityStatus; // newClient when no name matches
};
template<>
struct FromName<UserRole>
{
    using Result = std::optional<UserRole>; // no role when no name matches
};
// fromName<HKStatus>(u"to_inspect") is HKStatus::toInspect.
template<class E>
typename FromName<E>::Result fromName(QStringView name);
template<>
HKStatus fromName<HKStatus>(QStringView name);
template<>
FidelityStatus fromName<FidelityStatus>(QStringView name);
template<>
std::optional<UserRole> fromName<UserRole>(QStringView name);

// The roles that can be given to a staff member: manager, reception, housekeeper, maintenance,
// housewife (never admin, owner or investor).
template<class E>
QList<E> getValues() = delete;
template<>
QList<UserRole> getValues<UserRole>();

} // namespace quelmo
