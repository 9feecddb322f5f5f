#pragma once

#include "ui/room_card.h"
