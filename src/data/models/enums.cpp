/*
 * Keeps, for each application enumeration, one constexpr table (infoOf<E>) holding its type name,
 * its absent-value rule and one Entry per constant. Every conversion is derived from that table by
 * index: a constant's numeric value is its row in the table, so E(i) and entries[i] refer to the
 * same constant. Lookups by name scan one column of the table through a pointer to member. The
 * templates are defined only here and explicitly instantiated for each enumeration at the end, so
 * other files reach them through the header. Colours, icon paths and the named conversions are
 * plain functions over the same enumerations.
 */
#include "data/models/enums.h"

#include "data/models/json_helpers.h"
#include "base/ui_data.h"
#include "base/l10n/app_localizations.h"

#include <array>
#include <cstddef>

namespace quelmo {
namespace {

// One constant: its stored name, its JSON name, its French and English labels (empty for
// HotelType, which has none).
struct Entry
{
    // Matched by enumFromConstantName and produced by constantName and toString.
    QStringView constant;
    // Matched by enumFromJsonName and enumFromJson, and produced by jsonName.
    QStringView json;
    // Chosen by toTranslate only when the localisations object is the French one.
    QStringView french;
    QStringView english;
};

// What a server record without the key (or with null) gives.
enum class WhenAbsent { Fail, FirstConstant, Nothing };

// What each enumeration's constants are called, and how a server record without the value reads.
template<std::size_t N>
struct Info
{
    // The prefix used by toString and enumTypeName, and the name put into the absent-value error
    // message.
    QStringView type;
    // Read at compile time by enumFromJson to pick one of its three branches.
    WhenAbsent absent;
    // Row i must describe the constant whose underlying value is i; reordering either the enum or
    // this array silently swaps names, labels and JSON forms.
    std::array<Entry, N> entries;
};

// Any type without a specialisation below gets an int here, which has no entries or type member,
// so using it fails to compile instead of reading a wrong table.
template<class E>
constexpr int infoOf = 0; // only the specialisations below exist

// The rows follow the enum declaration order, for example checkedIn is index 1, so
// jsonName(StayStatus::checkedIn) reads entries[1].json, which is "checked_in".
template<>
constexpr Info<4> infoOf<StayStatus>{u"StayStatus",
                                     WhenAbsent::Fail,
                                     {{
                                         {u"expected", u"expected", u"Attendu", u"Expected"},
                                         {u"checkedIn", u"checked_in", u"Arrivé", u"Checked in"},
                                         {u"checkedOut", u"checked_out", u"Parti(e)", u"Checked out"},
                                         {u"noShow", u"no_show", u"Absent", u"No show"},
                                     }}};

template<>
constexpr Info<4> infoOf<PaymentStatus>{u"PaymentStatus",
                                        WhenAbsent::Fail,
                                        {{
                                            {u"pending", u"pending", u"En attente", u"Pending"},
                                            {u"partial", u"partial", u"Avancé", u"Partially paid"},
                                            {u"paid", u"paid", u"Payé", u"Paid"},
                                            {u"refunded", u"refunded", u"Remboursé", u"Refunded"},
                                        }}};

// toInspect is index 2: its stored form is "toInspect" and its server form is "to_inspect", so
// only the JSON column uses underscores.
template<>
constexpr Info<6> infoOf<HKStatus>{
    u"HKStatus",
    WhenAbsent::Fail,
    {{
        {u"clean", u"clean", u"Propre", u"Clean"},
        {u"dirty", u"dirty", u"Sale", u"Dirty"},
        {u"toInspect", u"to_inspect", u"À inspecter", u"To be inspected"},
        {u"cleaning", u"cleaning", u"Nettoyage en cours", u"Cleaning"},
        {u"doNotDisturb", u"do_not_disturb", u"Ne pas déranger", u"Do not disturb"},
        {u"maintenance", u"maintenance", u"Maintenance", u"Maintenance"},
    }}};

template<>
constexpr Info<2> infoOf<OccupancyStatus>{u"OccupancyStatus",
                                          WhenAbsent::Fail,
                                          {{
                                              {u"available", u"available", u"Disponible", u"Available"},
                                              {u"occupied", u"occupied", u"Occupé", u"Occupied"},
                                          }}};

template<>
constexpr Info<2> infoOf<ClientType>{u"ClientType",
                                     WhenAbsent::Fail,
                                     {{
                                         {u"individual", u"individual", u"Particulier", u"Individual"},
                                         {u"company", u"company", u"Entreprise", u"Company"},
                                     }}};

// Under Fail, an absent value throws, but text that matches no name still falls back to newClient
// (index 0) in enumFromJson.
template<>
constexpr Info<5> infoOf<FidelityStatus>{u"FidelityStatus",
                                         WhenAbsent::Fail,
                                         {{
                                             {u"newClient", u"new_client", u"Nouveau", u"New"},
                                             {u"partner", u"partner", u"Partenaire", u"Partner"},
                                             {u"silver", u"silver", u"Argent", u"Silver"},
                                             {u"platinum", u"platinum", u"Platine", u"Platinum"},
                                             {u"gold", u"gold", u"Or", u"Gold"},
                                         }}};

// FirstConstant makes an absent or null priority read as low, the same result as an unmatched
// name.
template<>
constexpr Info<4> infoOf<TaskPriority>{u"TaskPriority",
                                       WhenAbsent::FirstConstant,
                                       {{
                                           {u"low", u"low", u"Faible", u"Low"},
                                           {u"medium", u"medium", u"Moyen", u"Medium"},
                                           {u"high", u"high", u"Élevé", u"High"},
                                           {u"urgent", u"urgent", u"Urgent", u"Urgent"},
                                       }}};

template<>
constexpr Info<3> infoOf<TaskStatus>{u"TaskStatus",
                                     WhenAbsent::FirstConstant,
                                     {{
                                         {u"todo", u"todo", u"À faire", u"To do"},
                                         {u"doing", u"doing", u"En cours", u"Doing"},
                                         {u"done", u"done", u"Terminé", u"Done"},
                                     }}};

// UserRole's "housekeeper" constant is written "house_keeper" in JSON, so the two lookups are not
// interchangeable. Nothing here must stay paired with UserRole being in enumMayBeAbsentInJson,
// because enumFromJson's nullopt branch only compiles for optional results.
template<>
constexpr Info<8> infoOf<UserRole>{u"UserRole",
                                   WhenAbsent::Nothing,
                                   {{
                                       {u"admin", u"admin", u"Admin", u"Admin"},
                                       {u"manager", u"manager", u"Manager", u"Manager"},
                                       {u"reception", u"reception", u"Réception", u"Reception"},
                                       {u"housekeeper", u"house_keeper", u"Gouvernante", u"House keeper"},
                                       {u"maintenance", u"maintenance", u"Maintenance", u"Maintenance"},
                                       {u"housewife", u"housewife", u"Ménagère", u"Cleaner"},
                                       {u"owner", u"owner", u"Propriétaire", u"Owner"},
                                       {u"investor", u"investor", u"Investisseur", u"Investor"},
                                   }}};

// The labels are empty because HotelType is excluded from LabelledEnum, so toTranslate is never
// instantiated for it.
template<>
constexpr Info<3> infoOf<HotelType>{u"HotelType",
                                    WhenAbsent::Nothing,
                                    {{
                                        {u"hotel", u"hotel", {}, {}},
                                        {u"inn", u"inn", {}, {}},
                                        {u"residence", u"residence", {}, {}},
                                    }}};

// std::array::at throws std::out_of_range when the value's index is not below N, for example a
// value cast from an integer outside the enum.
template<class E>
const Entry &entryOf(E value)
{
    return infoOf<E>.entries.at(std::size_t(value));
}

// Field is a pointer to one QStringView member of Entry, so the same linear scan serves both the
// constant and the JSON column. The comparison is exact and case-sensitive, and the first matching
// row wins; an empty result means no row matched.
template<class E, class Field>
std::optional<E> findBy(QStringView name, Field field)
{
    const auto &entries = infoOf<E>.entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].*field == name)
            return E(i);
    }
    return std::nullopt;
}

} // namespace

// The what() text is built from the rejected name, and the name is also kept for invalidValue();
// the argument is moved only after it has been used in the message.
InvalidEnumNameError::InvalidEnumNameError(QString invalidValue)
    : std::invalid_argument(QStringLiteral("Invalid argument (name): No enum value with that name: \"%1\"")
                                .arg(invalidValue)
                                .toStdString())
    , m_invalidValue(std::move(invalidValue))
{}

template<AppEnum E>
QString enumTypeName()
{
    return infoOf<E>.type.toString();
}

// Builds the list from the indices 0 to N-1, so it follows table order, which is also declaration
// order.
template<AppEnum E>
QList<E> enumValues()
{
    QList<E> values;
    for (std::size_t i = 0; i < infoOf<E>.entries.size(); ++i)
        values.append(E(i));
    return values;
}

template<AppEnum E>
QString constantName(E value)
{
    return entryOf(value).constant.toString();
}

// Unlike enumFromJsonName, a miss here is an error, not an empty result:
// enumFromConstantName(u"to_inspect") for HKStatus finds no constant column match and throws.
template<AppEnum E>
E enumFromConstantName(QStringView name)
{
    if (const std::optional<E> found = findBy<E>(name, &Entry::constant))
        return *found;
    throw InvalidEnumNameError(name.toString());
}

template<AppEnum E>
QString jsonName(E value)
{
    return entryOf(value).json.toString();
}

template<AppEnum E>
std::optional<E> enumFromJsonName(QStringView name)
{
    return findBy<E>(name, &Entry::json);
}

// For HKStatus::toInspect: "HKStatus", then ".", then "toInspect", giving "HKStatus.toInspect".
template<AppEnum E>
QString toString(E value)
{
    QString text = infoOf<E>.type.toString();
    text += u'.';
    text += entryOf(value).constant;
    return text;
}

// The test is a dynamic type check, so any localisations object other than AppLocalizationsFr,
// including other subclasses, gets the English label.
template<LabelledEnum E>
QString toTranslate(E value, const AppLocalizations &localizations)
{
    const Entry &entry = entryOf(value);
    const bool french = dynamic_cast<const AppLocalizationsFr *>(&localizations) != nullptr;
    return (french ? entry.french : entry.english).toString();
}

// Absent and null are handled first. The if constexpr branches are chosen per enumeration, and
// only the chosen one is compiled, which is why each branch's return type only has to fit
// JsonEnum<E> for the enums using it.
template<AppEnum E>
JsonEnum<E> enumFromJson(const QJsonValue &value)
{
    if (value.isUndefined() || value.isNull()) {
        if constexpr (infoOf<E>.absent == WhenAbsent::Fail)
            throw JsonConversionError(
                QStringLiteral("a %1 is required, but the value is absent").arg(infoOf<E>.type));
        else if constexpr (infoOf<E>.absent == WhenAbsent::FirstConstant)
            return E(0);
        else
            return std::nullopt;
    }
    // A number, boolean, array or object is treated as an unmatched name rather than an error.
    const std::optional<E> found = value.isString() ? enumFromJsonName<E>(value.toString()) : std::nullopt;
    // Only UserRole keeps a miss as no value. HotelType, although its result is optional, turns a
    // miss into hotel through value_or(E(0)), for example "motel" reads as HotelType::hotel while
    // null reads as nullopt.
    if constexpr (std::same_as<E, UserRole>)
        return found; // no role
    else
        return found.value_or(E(0));
}

// The templates above are defined only in this file, so each one is instantiated here for every
// enumeration; a new enumeration needs an infoOf specialisation, an AppEnum entry and a line
// below, or callers fail to link.
#define QUELMO_INSTANTIATE_ENUM(E)                                                                           \
    template QString enumTypeName<E>();                                                                      \
    template QList<E> enumValues<E>();                                                                       \
    template QString constantName<E>(E);                                                                     \
    template E enumFromConstantName<E>(QStringView);                                                         \
    template QString jsonName<E>(E);                                                                         \
    template std::optional<E> enumFromJsonName<E>(QStringView);                                              \
    template QString toString<E>(E);                                                                         \
    template JsonEnum<E> enumFromJson<E>(const QJsonValue &);

QUELMO_INSTANTIATE_ENUM(StayStatus)
QUELMO_INSTANTIATE_ENUM(PaymentStatus)
QUELMO_INSTANTIATE_ENUM(HKStatus)
QUELMO_INSTANTIATE_ENUM(OccupancyStatus)
QUELMO_INSTANTIATE_ENUM(ClientType)
QUELMO_INSTANTIATE_ENUM(FidelityStatus)
QUELMO_INSTANTIATE_ENUM(TaskPriority)
QUELMO_INSTANTIATE_ENUM(TaskStatus)
QUELMO_INSTANTIATE_ENUM(UserRole)
QUELMO_INSTANTIATE_ENUM(HotelType)
#undef QUELMO_INSTANTIATE_ENUM

template QString toTranslate<StayStatus>(StayStatus, const AppLocalizations &);
// toTranslate is instantiated separately for every enumeration except HotelType, because its
// LabelledEnum constraint rejects HotelType.
template QString toTranslate<PaymentStatus>(PaymentStatus, const AppLocalizations &);
template QString toTranslate<HKStatus>(HKStatus, const AppLocalizations &);
template QString toTranslate<OccupancyStatus>(OccupancyStatus, const AppLocalizations &);
template QString toTranslate<ClientType>(ClientType, const AppLocalizations &);
template QString toTranslate<FidelityStatus>(FidelityStatus, const AppLocalizations &);
template QString toTranslate<TaskPriority>(TaskPriority, const AppLocalizations &);
template QString toTranslate<TaskStatus>(TaskStatus, const AppLocalizations &);
template QString toTranslate<UserRole>(UserRole, const AppLocalizations &);

// The switch covers every constant; the default QColor after it is only reached by a value outside
// the enum.
QColor toColor(PaymentStatus value)
{
    const UIData::Colors &c = UIData::colors();
    switch (value) {
    case PaymentStatus::pending:
        return c.warning;
    case PaymentStatus::partial:
        return c.primary;
    case PaymentStatus::paid:
        return c.success;
    case PaymentStatus::refunded:
        return c.danger;
    }
    return {};
}

// Each housekeeping state has its own palette entry; after the switch, a value outside the enum
// again gives a default QColor.
QColor getColor(HKStatus value)
{
    const UIData::Colors &c = UIData::colors();
    switch (value) {
    case HKStatus::clean:
        return c.success;
    case HKStatus::dirty:
        return c.danger;
    case HKStatus::toInspect:
        return c.warning;
    case HKStatus::cleaning:
        return c.primary;
    case HKStatus::doNotDisturb:
        return c.violet;
    case HKStatus::maintenance:
        return c.grey;
    }
    return {};
}

// Anything other than available, that is occupied, is shown dark grey.
QColor getColor(OccupancyStatus value)
{
    const UIData::Colors &c = UIData::colors();
    return value == OccupancyStatus::available ? c.success : c.darkGrey;
}

// Each loyalty level maps to one palette entry; the grey entries used for silver and platinum are
// named in the palette as the comment below describes.
QColor getColor(FidelityStatus value)
{
    // The palette calls the loyalty levels' greys "slate" (0xFF9AA3AD) and "silver" (0xFFBFC7CE).
    const UIData::Colors &c = UIData::colors();
    switch (value) {
    case FidelityStatus::newClient:
        return c.primary;
    case FidelityStatus::partner:
        return c.violet;
    case FidelityStatus::silver:
        return c.slate;
    case FidelityStatus::platinum:
        return c.silver;
    case FidelityStatus::gold:
        return c.gold;
    }
    return {};
}

// low and medium share the primary colour, so only high and urgent stand out.
QColor toColor(TaskPriority value)
{
    const UIData::Colors &c = UIData::colors();
    switch (value) {
    case TaskPriority::low:
    case TaskPriority::medium:
        return c.primary;
    case TaskPriority::high:
        return c.warning;
    case TaskPriority::urgent:
        return c.danger;
    }
    return {};
}

QColor toColor(TaskStatus value)
{
    const UIData::Colors &c = UIData::colors();
    switch (value) {
    case TaskStatus::todo:
        return c.primary;
    case TaskStatus::doing:
        return c.warning;
    case TaskStatus::done:
        return c.success;
    }
    return {};
}

// The file names are indexed by the enum value like infoOf's rows, so toInspect (index 2) gives
// "eye" and ":/assets/images/house_keeper/eye.svg"; at() throws for an out-of-range value.
QString iconPath(HKStatus value)
{
    static constexpr std::array<QStringView, 6> files{u"check",   u"trash", u"eye",
                                                      u"refresh", u"moon",  u"maintenance"};
    return QStringLiteral(":/assets/images/house_keeper/%1.svg").arg(files.at(std::size_t(value)));
}

// Same text as jsonName, for example "do_not_disturb" for doNotDisturb.
QString toName(HKStatus value)
{
    return jsonName(value);
}

// Matches JSON names only, so fromName<HKStatus>(u"toInspect"), the constant form, finds nothing
// and returns clean.
template<>
HKStatus fromName<HKStatus>(QStringView name)
{
    return enumFromJsonName<HKStatus>(name).value_or(HKStatus::clean);
}

// An unmatched name, including an empty one, gives newClient.
template<>
FidelityStatus fromName<FidelityStatus>(QStringView name)
{
    return enumFromJsonName<FidelityStatus>(name).value_or(FidelityStatus::newClient);
}

// No fallback constant: an unmatched name gives no role, as in enumFromJson.
template<>
std::optional<UserRole> fromName<UserRole>(QStringView name)
{
    return enumFromJsonName<UserRole>(name);
}

// A fixed list, not derived from the table, so a new role appears here only if it is added by
// hand.
template<>
QList<UserRole> getValues<UserRole>()
{
    return {UserRole::manager, UserRole::reception, UserRole::housekeeper, UserRole::maintenance,
            UserRole::housewife};
}

} // namespace quelmo
