#include "data/database/tables/room_image.h"

#include "data/database/tables/table_mixin_columns.h"

namespace quelmo {

// Declares the "room_images" table for RoomImage: the common columns first, then link, image and
// room_id, which references rooms (id).
const TableDefinition<RoomImage, RoomImagesCompanion> &tableDefinition(const RoomImage *)
{
    using R = RoomImage;
    using C = RoomImagesCompanion;
    // Built once, on the first call, and shared by every later call; the columns follow
    // RoomImage's member order.
    static const auto table = declareTable<R, C>(
        u"room_images", u"RoomImage", u"RoomImagesCompanion",
        withTableMixin<R, C>(column(u"link", &R::link, &C::link), column(u"image", &R::image, &C::image),
                             column(u"room_id", &R::roomId, &C::roomId).references(u"rooms (id)")));
    return table;
}

} // namespace quelmo
