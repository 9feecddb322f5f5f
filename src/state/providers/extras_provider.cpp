/*
 * Defines the process-lived extras notifier, whose stream is replaced each time the current hotel
 * id changes.
 */
#include "state/providers/extras_provider.h"

#include "data/dao/extra_dao.h"
#include "state/providers/hotel_provider.h"

namespace quelmo {

const state::NotifierProvider<ExtraNotifier> extrasProvider;

Stream<QList<ExtraModel>> ExtraNotifier::build(state::Ref &ref)
{
    const std::optional<QString> hotelId = ref.watch(currentHotelIdProvider);
    // No hotel gives a single empty list, so watchers get a value rather than staying loading.
    if (!hotelId)
        return Stream<QList<ExtraModel>>::fromValue({});
    return ExtraDao::watchExtrasByHotelId(*hotelId);
}

} // namespace quelmo
