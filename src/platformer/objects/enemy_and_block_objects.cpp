#include "platformer/objects/dynamic_obj_factory.h"
#include "platformer/objects/object_families.h"

void addEnemyAndBlockObjects(DynamicObjFactory&) {}
