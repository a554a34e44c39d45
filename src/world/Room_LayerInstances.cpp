// Instances on layers: every instance of a running room is held on one layer by an instance
// element; new instances go on the layer they record or on the dynamic layer of their depth,
// depth changes move them between dynamic layers, and the elements of deactivated instances
// stay behind the active ones.
#include "world/Room_Layers.h"

#include "core/Console_Output.h"
#include "world/Instance_Class.h"
#include "world/Room_Class.h"
#include "world/Room_Main.h"

#include <cmath>

namespace {

// The instance's depth truncated toward zero, kept inside the integers.
int32_t TruncatedDepth(float depth) {
    if (!(depth == depth)) return 0;
    if (depth >= 2147483520.0f) return INT32_MAX;
    if (depth <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(depth);
}

// Moves an element into `layer`: at the back for a deactivated instance, else at the front. Its
// map entries stay as they are.
void LinkByActivation(CLayer* layer, CLayerElement* element, const CInstance* instance) {
    Layer_UnlinkElement(element);
    if (instance->deactivated)
        Layer_LinkElementBack(layer, element);
    else
        Layer_LinkElementFront(layer, element);
}

// Takes an element out of its list and every map and gives it back to its pool.
void DropElement(CRoom* room, CLayerElement* element) {
    CLayerManager* m = Layer_Manager(room);
    if (m != nullptr) {
        m->elements.Remove(element->id, element);
        if (element->kind == LAYER_ELEMENT_INSTANCE) {
            auto* e = static_cast<CLayerInstanceElement*>(element);
            m->instances.Remove(e->instance_id, e);
        }
        if (m->cache == element) m->cache = nullptr;
    }
    Layer_UnlinkElement(element);
    ElementPool_Free(element);
}

} // namespace

void Layer_AddInstance(CRoom* room, CLayer* layer, CInstance* instance) {
    if (room == nullptr || layer == nullptr || instance == nullptr || instance->on_layer != 0) return;
    CLayerManager* m = Layer_EnsureManager(room);
    CLayerInstanceElement* element = m->instances.Find(instance->id);
    bool fresh = false;
    if (element == nullptr) {
        element = static_cast<CLayerInstanceElement*>(ElementPool_New(LAYER_ELEMENT_INSTANCE));
        element->id = Layer_Globals().next_element_id++;
        element->instance_id = instance->id;
        fresh = true;
    } else if (element->instance != nullptr) {
        g_DebugConsole->Output("Attempting to add instance %d multiple times to a layer", instance->id);
        return;
    }
    element->instance = instance;
    instance->layer = layer->id;
    instance->on_layer = 1;
    const float depth = static_cast<float>(layer->depth);
    if (instance->depth != depth) {
        if (Layer_IsRunningRoom(room))
            instance->SetDepth(depth);
        else
            instance->depth = depth;
    }
    element->prepared = true;
    if (fresh) {
        Layer_LinkElement(room, layer, element, instance->deactivated != 0);
    } else if (element->layer != layer) {
        // An element left by an earlier load or copy in another layer moves to the asked one,
        // so the element's owner and the instance's layer id agree.
        CLayer* old = element->layer;
        LinkByActivation(layer, element, instance);
        if (old != nullptr && old->dynamic && old->count == 0) Layer_Destroy(room, old->id);
    } else if (instance->deactivated) {
        Layer_ReorderInstanceElement(room, instance);
    }
}

void Layer_AddInstanceAuto(CRoom* room, CInstance* instance) {
    if (!Layer_Globals().in_use || room == nullptr || instance == nullptr || instance->on_layer == 1) return;
    CLayer* layer = instance->layer != -1 ? Layer_FindById(room, instance->layer) : nullptr;
    if (layer == nullptr) {
        const int32_t depth = TruncatedDepth(instance->depth);
        layer = Layer_FindAtDepth(room, depth, true);
        if (layer == nullptr) layer = Layer_CreateDynamic(room, depth);
    }
    Layer_AddInstance(room, layer, instance);
}

void Layer_RemoveInstance(CRoom* room, CInstance* instance) {
    if (room == nullptr || instance == nullptr || instance->on_layer == 0) return;
    if (CLayer* layer = Layer_FindById(room, instance->layer)) {
        Layer_RemoveInstanceFromLayer(room, layer, instance);
    } else {
        instance->on_layer = 0;
        instance->layer = -1;
    }
}

void Layer_RemoveInstanceFromLayer(CRoom* room, CLayer* layer, CInstance* instance) {
    CLayerManager* m = Layer_Manager(room);
    if (m == nullptr || layer == nullptr || instance == nullptr || instance->on_layer != 1) return;
    CLayerInstanceElement* element = m->instances.Find(instance->id);
    if (element == nullptr || element->layer == nullptr) return;
    if (element->layer != layer) {
        g_DebugConsole->Output("Layer system integrity compromised, instance %d not on layer %d\n", instance->id,
                               layer->id);
        return;
    }
    DropElement(room, element);
    instance->on_layer = 0;
    instance->layer = -1;
    if (layer->dynamic && layer->count == 0) Layer_Destroy(room, layer->id);
}

void Layer_RemoveInstanceIdFromLayer(CRoom* room, CLayer* layer, int32_t instance_id) {
    CLayerManager* m = Layer_Manager(room);
    if (m == nullptr || layer == nullptr || instance_id == -1) return;
    CLayerInstanceElement* element = m->instances.Find(instance_id);
    if (element == nullptr || element->layer == nullptr) return;
    if (element->layer != layer) {
        g_DebugConsole->Output("Layer system integrity compromised, instance %d not on layer %d\n", instance_id,
                               layer->id);
        return;
    }
    DropElement(room, element);
    if (layer->dynamic && layer->count == 0) Layer_Destroy(room, layer->id);
}

void Layer_InstanceDepthChanged(CRoom* room, CInstance* instance) {
    if (room == nullptr || instance == nullptr || instance->on_layer == 0) return;
    CLayer* layer = Layer_FindById(room, instance->layer);
    if (layer == nullptr) return;
    const int32_t depth = TruncatedDepth(instance->depth);
    if (depth == layer->depth) return;
    if (layer->dynamic && layer->count == 1) {
        CLayerElement* only = layer->first;
        if (only->kind == LAYER_ELEMENT_INSTANCE && static_cast<CLayerInstanceElement*>(only)->instance == instance)
            Layer_SetDepth(room, layer, depth, true);
        return;
    }
    Layer_RemoveInstance(room, instance);
    instance->layer = -1;
    Layer_AddInstanceAuto(room, instance);
}

void Layer_ReorderInstanceElement(CRoom* room, CInstance* instance) {
    if (!Layer_Globals().in_use || room == nullptr || instance == nullptr || instance->on_layer == 0) return;
    CLayerManager* m = Layer_Manager(room);
    CLayer* layer = Layer_FindById(room, instance->layer);
    if (m == nullptr || layer == nullptr) return;
    CLayerInstanceElement* element = m->instances.Find(instance->id);
    if (element == nullptr || element->layer == nullptr) return;
    LinkByActivation(element->layer, element, instance);
}

int32_t Layer_GetInstanceLayerId(CRoom* room, int32_t instance_id) {
    CLayerManager* m = Layer_Manager(room);
    if (m == nullptr) return -1;
    CLayerInstanceElement* element = m->instances.Find(instance_id);
    return element != nullptr && element->layer != nullptr ? element->layer->id : -1;
}

void Layer_PrepareInstanceElement(CRoom* room, CLayer* layer, CLayerInstanceElement* element) {
    if (room == nullptr || layer == nullptr || element == nullptr) return;
    CInstance* instance = CInstance::Find(element->instance_id);
    if (instance == nullptr) return;
    if (instance->layer != -1 && instance->on_layer == 1) {
        // The instance already sits on a layer through another element: that element goes,
        // out of every map too, and the instance map leads to this one.
        CLayerManager* m = Layer_Manager(room);
        CLayer* other_layer = Layer_FindById(room, instance->layer);
        if (other_layer != nullptr) {
            for (CLayerElement* e = other_layer->first; e != nullptr; e = e->next) {
                if (e == element || e->kind != LAYER_ELEMENT_INSTANCE) continue;
                auto* held = static_cast<CLayerInstanceElement*>(e);
                if (held->instance != instance) continue;
                held->instance = nullptr;
                DropElement(room, held);
                break;
            }
        }
        if (m != nullptr) m->instances.Insert(element->instance_id, element);
    }
    element->instance = instance;
    instance->layer = layer->id;
    instance->on_layer = 1;
    element->prepared = true;
}

void Layer_DetachInstanceElement(CLayerInstanceElement* element) {
    if (element == nullptr) return;
    if (CInstance* instance = element->instance) {
        instance->on_layer = 0;
        instance->layer = -1;
    }
    element->instance = nullptr;
}

void Layer_MoveDeactivatedToEnd(CLayer* layer) {
    if (layer == nullptr) return;
    // From the last element towards the first; an element moved to the back is not met again.
    for (CLayerElement* e = layer->last; e != nullptr;) {
        CLayerElement* previous = e->previous;
        if (e->kind == LAYER_ELEMENT_INSTANCE) {
            CInstance* instance = static_cast<CLayerInstanceElement*>(e)->instance;
            if (instance != nullptr && instance->deactivated) {
                Layer_UnlinkElement(e);
                Layer_LinkElementBack(layer, e);
            }
        }
        e = previous;
    }
}
