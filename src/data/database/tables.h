#pragma once

// Every table of the local schema: records, partial rows and descriptors. Prefer the one table
// header that a file needs (data/database/tables/...).

#include "data/database/tables/activity_table.h"
#include "data/database/tables/amenity_table.h"
#include "data/database/tables/client_table.h"
#include "data/database/tables/extra_table.h"
#include "data/database/tables/group_table.h"
#include "data/database/tables/hotel_table.h"
#include "data/database/tables/payment_table.h"
#include "data/database/tables/reservation_table.h"
#include "data/database/tables/room_image.h"
#include "data/database/tables/room_table.h"
#include "data/database/tables/sync_table.h"
#include "data/database/tables/task_table.h"
#include "data/database/tables/user_table.h"
