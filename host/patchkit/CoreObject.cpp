/*
 * Makes the engine, then the queued parameter interface from it, and destroys them in reverse.
 */
#include "CoreObject.h"

namespace Patchkit {

CoreObject::CoreObject(EventHandler* handler)
    : core(std::make_unique<Engine>()), parameters(core->makeParameterInterface(Engine::QueuedMultiProducer, handler))
{
}

CoreObject::~CoreObject()
{
    parameters.reset();
    core.reset();
}

} // namespace Patchkit
