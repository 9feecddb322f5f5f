/*
 * Holds the amenity list, read once per build, and the ids ticked in the form; both providers
 * auto-dispose.
 */
#include "state/providers/amenity_provider.h"

#include "data/dao/amenity_dao.h"

namespace quelmo {

const state::NotifierProvider<AmenityNotifier> amenitiesProvider(state::AutoDispose);
const state::NotifierProvider<SelectedAmenitiesNotifier> selectedAmenitiesProvider(state::AutoDispose);

QCoro::Task<QList<AmenityModel>> AmenityNotifier::build(state::Ref &)
{
    return AmenityDao::getAllAmenities();
}

QStringList SelectedAmenitiesNotifier::build(state::Ref &)
{
    return {};
}

void SelectedAmenitiesNotifier::toggle(const std::optional<QString> &amenityId)
{
    if (!amenityId)
        return;
    // The state is copied and then set whole. removeAll drops every copy of the id: ["a","a"]
    // toggled with "a" gives [].
    QStringList selected = state();
    if (selected.contains(*amenityId))
        selected.removeAll(*amenityId);
    else
        selected.append(*amenityId);
    setState(std::move(selected));
}

} // namespace quelmo
