#pragma once

// Every table of the local schema: records, partial rows and descriptors. Prefer the one table
// header that a file needs (app/data/database/tables/...).

#include "app/data/database/tables/activity_table.h"
#include "app/data/database/tables/amenity_table.h"
#include "app/data/database/tables/client_table.h"
#include "app/data/database/tables/extra_table.h"
#include "app/data/database/tables/group_table.h"
#include "app/data/database/tables/hotel_table.h"
#include "app/data/database/tables/payment_table.h"
#include "app/data/database/tables/reservation_table.h"
#include "app/data/database/tables/room_image.h"
#include "app/data/database/tables/room_table.h"
#include "app/data/database/tables/sync_table.h"
#include "app/data/database/tables/task_table.h"
#include "app/data/database/tables/user_table.h"
