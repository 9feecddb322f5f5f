#pragma once

#include "data/models/hotel_model.h"
#include "platform/state/state.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace quelmo {

// The hotel chosen on the hotel-information page, or nothing (the signed-in user's hotel then).
// Lives for the process, is not stored, and goes back to nothing whenever the signed-in user's id
// changes, so the next person to sign in on the machine starts in their own hotel.
//     container.set(hotelIdProvider, hotel.id);
extern const state::StateProvider<std::optional<QString>> hotelIdProvider;

// The signed-in user's hotel id (authUserProvider): nothing while nobody is signed in, during the
// first load and after a failed load.
extern const state::Provider<std::optional<QString>> authUserHotelIdProvider;

// The current hotel: the live hotel whose id hotelIdProvider holds, else the signed-in user's;
// nothing when neither names one or the row is missing (not pulled yet, or deleted). Follows the
// hotels table, and rebuilds when a hotel is chosen or another user signs in. Lives for the
// process. AsyncValue<std::optional<HotelModel>>.
extern const state::StreamProvider<std::optional<HotelModel>> hotelProvider;

// What every hotel-scoped provider reads of the current hotel: its id and its group id. Nothing
// while hotelProvider is first loading, has failed or holds no hotel (all three count as "no
// hotel"); while it reloads, the previous hotel's. Equal ids are no change, so a reload of the
// same hotel rebuilds nothing that depends on these.
extern const state::Provider<std::optional<QString>> currentHotelIdProvider;
extern const state::Provider<std::optional<QString>> currentGroupIdProvider;

// The hotels of the current hotel's group (the hotel selector), read again after every write to
// the hotels (a pull included); empty without a hotel.
class HotelNotifier final : public state::AsyncNotifier<QList<HotelModel>>
{
public:
    QCoro::Task<QList<HotelModel>> build(state::Ref &ref) override;

    // Writes the hotel's information with a "hotel_updated" entry (HotelDao::updateHotel), then
    // rebuilds hotelProvider and hotelsProvider. No hotel: does nothing. No saving flag; failures
    // (sql::Error for a name another hotel holds) reach the caller.
    QCoro::Task<void> updateHotelInfo(std::optional<HotelModel> hotel);
};
// AsyncValue<QList<HotelModel>>; auto-disposing.
extern const state::NotifierProvider<HotelNotifier> hotelsProvider;

} // namespace quelmo
