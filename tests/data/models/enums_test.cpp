/*
 * Pins down the enum helper layer against fixed tables: declaration order, constant and JSON names
 * in both directions, the dotted string form, French and English labels, the error raised for an
 * unknown constant name, how each enum falls back when a server value is unknown or missing, the
 * assignable roles, and the colours and icon paths. expectNames walks a table of Row entries, one
 * per constant, and checks every helper against that row. Adding, renaming or reordering a
 * constant therefore means updating its table in namesAndLabelsOfEveryConstant.
 */
#include "data/models/enums.h"
#include "data/models/json_helpers.h"
#include "base/l10n/app_localizations.h"

#include <QJsonObject>

#include <gtest/gtest.h>

using namespace quelmo;

namespace {

// Locale lookups by code; the label checks pass these results to toTranslate.
const AppLocalizations &english()
{
    return lookupAppLocalizations("en");
}
const AppLocalizations &french()
{
    return lookupAppLocalizations("fr");
}

// Constant name, JSON name, French and English labels of every constant, in declaration order.
template<class E>
struct Row
{
    E value;
    const char *constant;
    const char *json;
    const char *french;
    const char *english;
};

template<class E>
void expectNames(const std::vector<Row<E>> &rows)
{
    // Checked first and fatally because the loop indexes enumValues<E>() by row position: a table
    // longer than the enum would read past its end, and a shorter one would leave constants
    // untested.
    ASSERT_EQ(enumValues<E>().size(), qsizetype(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row<E> &row = rows[i];
        // Every row runs the same expectations, so each failure message names the constant being
        // checked.
        SCOPED_TRACE(row.constant);
        // Row i must be the i-th declared constant, so a table's order is the enum's declaration
        // order.
        EXPECT_EQ(enumValues<E>()[qsizetype(i)], row.value);
        EXPECT_EQ(constantName(row.value), row.constant);
        // Constant names and JSON names each round-trip to the same value; they differ where the
        // JSON form is snake case, as checkedIn against checked_in.
        EXPECT_EQ(enumFromConstantName<E>(QString::fromUtf8(row.constant)), row.value);
        EXPECT_EQ(jsonName(row.value), row.json);
        EXPECT_EQ(enumFromJsonName<E>(QString::fromUtf8(row.json)), row.value);
        // The string form is the type name, a dot and the constant name, never the JSON name.
        EXPECT_EQ(toString(row.value), enumTypeName<E>() + "." + row.constant);
        // Labels are compared only for enums that satisfy LabelledEnum; for any other enum the
        // french and english fields of a row are not read.
        if constexpr (LabelledEnum<E>) {
            EXPECT_EQ(toTranslate(row.value, french()), QString::fromUtf8(row.french));
            EXPECT_EQ(toTranslate(row.value, english()), QString::fromUtf8(row.english));
        }
    }
}

} // namespace

TEST(Enums, namesAndLabelsOfEveryConstant)
{
    expectNames<StayStatus>({{StayStatus::expected, "expected", "expected", "Attendu", "Expected"},
                             {StayStatus::checkedIn, "checkedIn", "checked_in", "Arrivé", "Checked in"},
                             {StayStatus::checkedOut, "checkedOut", "checked_out", "Parti(e)", "Checked out"},
                             {StayStatus::noShow, "noShow", "no_show", "Absent", "No show"}});
    expectNames<PaymentStatus>({{PaymentStatus::pending, "pending", "pending", "En attente", "Pending"},
                                {PaymentStatus::partial, "partial", "partial", "Avancé", "Partially paid"},
                                {PaymentStatus::paid, "paid", "paid", "Payé", "Paid"},
                                {PaymentStatus::refunded, "refunded", "refunded", "Remboursé", "Refunded"}});
    expectNames<HKStatus>(
        {{HKStatus::clean, "clean", "clean", "Propre", "Clean"},
         {HKStatus::dirty, "dirty", "dirty", "Sale", "Dirty"},
         {HKStatus::toInspect, "toInspect", "to_inspect", "À inspecter", "To be inspected"},
         {HKStatus::cleaning, "cleaning", "cleaning", "Nettoyage en cours", "Cleaning"},
         {HKStatus::doNotDisturb, "doNotDisturb", "do_not_disturb", "Ne pas déranger", "Do not disturb"},
         {HKStatus::maintenance, "maintenance", "maintenance", "Maintenance", "Maintenance"}});
    expectNames<OccupancyStatus>(
        {{OccupancyStatus::available, "available", "available", "Disponible", "Available"},
         {OccupancyStatus::occupied, "occupied", "occupied", "Occupé", "Occupied"}});
    expectNames<ClientType>(
        {{ClientType::individual, "individual", "individual", "Particulier", "Individual"},
         {ClientType::company, "company", "company", "Entreprise", "Company"}});
    // Declaration order puts platinum before gold, and the table has to follow it.
    expectNames<FidelityStatus>({{FidelityStatus::newClient, "newClient", "new_client", "Nouveau", "New"},
                                 {FidelityStatus::partner, "partner", "partner", "Partenaire", "Partner"},
                                 {FidelityStatus::silver, "silver", "silver", "Argent", "Silver"},
                                 {FidelityStatus::platinum, "platinum", "platinum", "Platine", "Platinum"},
                                 {FidelityStatus::gold, "gold", "gold", "Or", "Gold"}});
    expectNames<TaskPriority>({{TaskPriority::low, "low", "low", "Faible", "Low"},
                               {TaskPriority::medium, "medium", "medium", "Moyen", "Medium"},
                               {TaskPriority::high, "high", "high", "Élevé", "High"},
                               {TaskPriority::urgent, "urgent", "urgent", "Urgent", "Urgent"}});
    expectNames<TaskStatus>({{TaskStatus::todo, "todo", "todo", "À faire", "To do"},
                             {TaskStatus::doing, "doing", "doing", "En cours", "Doing"},
                             {TaskStatus::done, "done", "done", "Terminé", "Done"}});
    // The JSON name of housekeeper is house_keeper and the English label of housewife is Cleaner,
    // so neither can be derived from its constant name.
    expectNames<UserRole>(
        {{UserRole::admin, "admin", "admin", "Admin", "Admin"},
         {UserRole::manager, "manager", "manager", "Manager", "Manager"},
         {UserRole::reception, "reception", "reception", "Réception", "Reception"},
         {UserRole::housekeeper, "housekeeper", "house_keeper", "Gouvernante", "House keeper"},
         {UserRole::maintenance, "maintenance", "maintenance", "Maintenance", "Maintenance"},
         {UserRole::housewife, "housewife", "housewife", "Ménagère", "Cleaner"},
         {UserRole::owner, "owner", "owner", "Propriétaire", "Owner"},
         {UserRole::investor, "investor", "investor", "Investisseur", "Investor"}});
    // These rows carry empty labels; they are compared only if HotelType satisfies LabelledEnum.
    expectNames<HotelType>({{HotelType::hotel, "hotel", "hotel", "", ""},
                            {HotelType::inn, "inn", "inn", "", ""},
                            {HotelType::residence, "residence", "residence", "", ""}});
}

TEST(Enums, anUnknownStoredNameFailsWithTheFixedMessage)
{
    // Each input is close to a valid name but wrong: a different case, empty, the JSON form
    // instead of the constant name, and a leading space. Parsing must be exact and must not trim.
    for (const char *name : {"ToInspect", "", "to_inspect", " toInspect"}) {
        SCOPED_TRACE(name);
        try {
            enumFromConstantName<HKStatus>(QString::fromUtf8(name));
            // Reached only when the call returns instead of throwing.
            ADD_FAILURE() << "no failure";
        } catch (const InvalidEnumNameError &error) {
            // The message is the same for every bad input; the input itself travels in
            // invalidValue, and argumentName names the parameter.
            EXPECT_EQ(error.message(), "No enum value with that name");
            EXPECT_EQ(error.argumentName(), "name");
            EXPECT_EQ(error.invalidValue(), QString::fromUtf8(name));
            // what() must carry the same message, so a handler that reads only what() still shows
            // it.
            EXPECT_NE(std::string(error.what()).find("No enum value with that name"), std::string::npos);
        }
    }
}

// enumFromJson differs by enum: most map unknown text or a non-string value to a default constant,
// while a missing or null value throws, gives a default or gives nullopt depending on the type.
TEST(Enums, serverValuesFallBackAsEachModelReadsThem)
{
    auto json = [](const char *text) { return QJsonValue(QString::fromUtf8(text)); };
    const QJsonValue absent(QJsonValue::Undefined);
    const QJsonValue null(QJsonValue::Null);

    EXPECT_EQ(enumFromJson<StayStatus>(json("checked_in")), StayStatus::checkedIn);
    // Matching is on the exact JSON name: a different case, the camel-case constant name and a
    // number all give expected, the first declared StayStatus.
    EXPECT_EQ(enumFromJson<StayStatus>(json("Checked_In")), StayStatus::expected);
    EXPECT_EQ(enumFromJson<StayStatus>(json("checkedIn")), StayStatus::expected);
    EXPECT_EQ(enumFromJson<StayStatus>(QJsonValue(3)), StayStatus::expected);
    EXPECT_EQ(enumFromJson<PaymentStatus>(json("?")), PaymentStatus::pending);
    EXPECT_EQ(enumFromJson<HKStatus>(json("to_inspect")), HKStatus::toInspect);
    EXPECT_EQ(enumFromJson<OccupancyStatus>(json("")), OccupancyStatus::available);
    EXPECT_EQ(enumFromJson<ClientType>(json("Company")), ClientType::individual);
    // newClient is the constant name, not the JSON name new_client, so this passes through the
    // fallback, which is also newClient.
    EXPECT_EQ(enumFromJson<FidelityStatus>(json("newClient")), FidelityStatus::newClient);
    // Undefined and null behave alike; for the six enums that throw, a missing field is an error
    // even though unknown text is not.
    for (const QJsonValue &missing : {absent, null}) {
        EXPECT_THROW(enumFromJson<StayStatus>(missing), JsonConversionError);
        EXPECT_THROW(enumFromJson<PaymentStatus>(missing), JsonConversionError);
        EXPECT_THROW(enumFromJson<HKStatus>(missing), JsonConversionError);
        EXPECT_THROW(enumFromJson<OccupancyStatus>(missing), JsonConversionError);
        EXPECT_THROW(enumFromJson<ClientType>(missing), JsonConversionError);
        EXPECT_THROW(enumFromJson<FidelityStatus>(missing), JsonConversionError);
        EXPECT_EQ(enumFromJson<TaskPriority>(missing), TaskPriority::low);
        EXPECT_EQ(enumFromJson<TaskStatus>(missing), TaskStatus::todo);
        EXPECT_EQ(enumFromJson<UserRole>(missing), std::nullopt);
        EXPECT_EQ(enumFromJson<HotelType>(missing), std::nullopt);
    }
    // Unknown text also falls back to low, the same result as a missing value.
    EXPECT_EQ(enumFromJson<TaskPriority>(json("HIGH")), TaskPriority::low);
    EXPECT_EQ(enumFromJson<TaskStatus>(json("done")), TaskStatus::done);
    EXPECT_EQ(enumFromJson<UserRole>(json("house_keeper")), UserRole::housekeeper);
    // UserRole has no default: only the JSON name house_keeper matches, and the constant name
    // yields nullopt.
    EXPECT_EQ(enumFromJson<UserRole>(json("housekeeper")), std::nullopt);
    // HotelType gives hotel for unknown text but nullopt when the value is missing.
    EXPECT_EQ(enumFromJson<HotelType>(json("motel")), HotelType::hotel);
    EXPECT_EQ(enumFromJson<HotelType>(json("inn")), HotelType::inn);

    // Writing uses the JSON name; an empty optional role is written as JSON null.
    EXPECT_EQ(enumToJson(HKStatus::toInspect), json("to_inspect"));
    EXPECT_EQ(enumToJson(std::optional<UserRole>()), null);
    // Reading a required enum from an object without the key throws, as enumFromJson does on an
    // undefined value.
    EXPECT_THROW(readJsonEnum<StayStatus>(QJsonObject(), u"stayStatus"), JsonConversionError);
}

TEST(Enums, namedConversionsAndAssignableRoles)
{
    EXPECT_EQ(toName(HKStatus::doNotDisturb), "do_not_disturb");
    EXPECT_EQ(fromName<HKStatus>(u"do_not_disturb"), HKStatus::doNotDisturb);
    // toName and fromName work on JSON names; the constant name doNotDisturb is unknown to them
    // and falls back to clean.
    EXPECT_EQ(fromName<HKStatus>(u"doNotDisturb"), HKStatus::clean);
    EXPECT_EQ(fromName<FidelityStatus>(u"gold"), FidelityStatus::gold);
    // An unknown fidelity name falls back to newClient.
    EXPECT_EQ(fromName<FidelityStatus>(u"diamond"), FidelityStatus::newClient);
    EXPECT_EQ(fromName<UserRole>(u"owner"), UserRole::owner);
    // Matching is case-sensitive and UserRole has no fallback, so Owner gives nullopt.
    EXPECT_EQ(fromName<UserRole>(u"Owner"), std::nullopt);

    // getValues<UserRole> is a subset of enumValues: admin, owner and investor are left out, and
    // the rest keep declaration order.
    EXPECT_EQ(getValues<UserRole>(),
              (QList<UserRole>{UserRole::manager, UserRole::reception, UserRole::housekeeper,
                               UserRole::maintenance, UserRole::housewife}));
}

TEST(Enums, coloursAndIcons)
{
    // Comparing packed QRgb values checks alpha as well as the colour channels.
    const auto argb = [](const QColor &color) { return color.rgba(); };
    // PaymentStatus, TaskPriority and TaskStatus go through toColor, while HKStatus,
    // OccupancyStatus and FidelityStatus go through getColor.
    EXPECT_EQ(argb(toColor(PaymentStatus::pending)), 0xFFFF9D00u);
    EXPECT_EQ(argb(toColor(PaymentStatus::partial)), 0xFF258BFAu);
    EXPECT_EQ(argb(toColor(PaymentStatus::paid)), 0xFF0BA900u);
    EXPECT_EQ(argb(toColor(PaymentStatus::refunded)), 0xFFFF574Eu);
    const std::pair<HKStatus, QRgb> housekeeping[] = {
        {HKStatus::clean, 0xFF0BA900},        {HKStatus::dirty, 0xFFFF574E},
        {HKStatus::toInspect, 0xFFFF9D00},    {HKStatus::cleaning, 0xFF258BFA},
        {HKStatus::doNotDisturb, 0xFF7C3AED}, {HKStatus::maintenance, 0xFF949597},
    };
    for (const auto &[status, colour] : housekeeping)
        EXPECT_EQ(argb(getColor(status)), colour) << toString(status).toStdString();
    EXPECT_EQ(argb(getColor(OccupancyStatus::available)), 0xFF0BA900u);
    EXPECT_EQ(argb(getColor(OccupancyStatus::occupied)), 0xFFA9A9A9u);
    const std::pair<FidelityStatus, QRgb> fidelity[] = {
        {FidelityStatus::newClient, 0xFF258BFA}, {FidelityStatus::partner, 0xFF7C3AED},
        {FidelityStatus::silver, 0xFF9AA3AD},    {FidelityStatus::platinum, 0xFFBFC7CE},
        {FidelityStatus::gold, 0xFFD4AF37},
    };
    for (const auto &[level, colour] : fidelity)
        EXPECT_EQ(argb(getColor(level)), colour) << toString(level).toStdString();
    EXPECT_EQ(argb(toColor(TaskPriority::low)), 0xFF258BFAu);
    // low and medium share one colour.
    EXPECT_EQ(argb(toColor(TaskPriority::medium)), 0xFF258BFAu);
    EXPECT_EQ(argb(toColor(TaskPriority::high)), 0xFFFF9D00u);
    EXPECT_EQ(argb(toColor(TaskPriority::urgent)), 0xFFFF574Eu);
    EXPECT_EQ(argb(toColor(TaskStatus::todo)), 0xFF258BFAu);
    EXPECT_EQ(argb(toColor(TaskStatus::doing)), 0xFFFF9D00u);
    EXPECT_EQ(argb(toColor(TaskStatus::done)), 0xFF0BA900u);

    // Icon paths are Qt resource paths; three of the six housekeeping statuses are checked here.
    EXPECT_EQ(iconPath(HKStatus::clean), ":/assets/images/house_keeper/check.svg");
    EXPECT_EQ(iconPath(HKStatus::doNotDisturb), ":/assets/images/house_keeper/moon.svg");
    EXPECT_EQ(iconPath(HKStatus::maintenance), ":/assets/images/house_keeper/maintenance.svg");
}
