#include "engine/core/ref.h"

namespace engine::detail {

void release(Life* life) {
    if (life && --life->refs == 0) delete life;
}

}  // namespace engine::detail
