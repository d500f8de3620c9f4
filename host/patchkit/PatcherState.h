// Placeholder: the state tree is written with the runtime. The one operation
// the shared patcher base needs is getSubState(name).
#pragma once
#include <string>
namespace Patchkit {
class PatcherState {
public:
    PatcherState& getSubState(const std::string& name);
};
}
