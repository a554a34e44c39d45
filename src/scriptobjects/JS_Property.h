// Property access of script objects: the internal methods (own property, get through the
// prototype chain, can-put and put, define from a descriptor, delete), descriptor objects, and
// the interpreter's indexed read.
//
// A descriptor is one value: its flags word holds the attribute bits; a data descriptor holds
// the property's value, an accessor descriptor an accessor pair, an unset value is empty. A
// property found in an object is used directly as its descriptor.
#pragma once

#include "scriptobjects/JS_Object.h"

#include <cstdint>

// A list of names and descriptors that several-at-once definitions collect first (appended at
// the tail). Clearing by mode: 0 nothing, 1 releases both values and deletes the node, 2 frees
// the node, 3 releases both values and frees the node.
struct JS_PendingDescriptorNode {
    RValue name;
    RValue descriptor;
    JS_PendingDescriptorNode* next;
    JS_PendingDescriptorNode* previous;
};
struct JS_PendingDescriptorList {
    JS_PendingDescriptorNode* head = nullptr;
    JS_PendingDescriptorNode* tail = nullptr;
    int32_t count = 0;
    int32_t deleteMode = 3;

    JS_PendingDescriptorList() = default;
    explicit JS_PendingDescriptorList(int32_t mode) : deleteMode(mode) {}
    ~JS_PendingDescriptorList() { Clear(deleteMode); }
    JS_PendingDescriptorList(const JS_PendingDescriptorList&) = delete;
    JS_PendingDescriptorList& operator=(const JS_PendingDescriptorList&) = delete;

    // Appends copies of the name and the descriptor (strings and arrays gain a reference).
    void Append(const RValue& name, const RValue& descriptor);
    void Clear(int32_t mode);
};

// False when the kinds differ or the kind is above 13; numbers, int32 and int64 by value (NaN
// never equal), strings by text, undefined and null always, objects by identity, bools by value.
bool JS_DescriptorValueEquals(const RValue& a, const RValue& b);
// False for an unset value and an accessor pair.
bool JS_IsDataValue(const RValue& value);
// Whether the value holds an accessor pair (kind object or accessor, class kind 2).
bool JS_IsAccessorPair(const RValue& value);

// Every operation that writes an out value releases what it held first and leaves a copy the
// caller releases (strings and arrays hold a reference of their own).

// The own property through the first own-property function of the object or its prototypes;
// unset when there is none or the property is missing.
void JS_GetOwnProperty(ZOObjectBase* object, RValue& out, const char* name);
// The first own property of the object or a prototype that is not unset (undefined stops the
// walk); unset when none.
void JS_Get(ZOObjectBase* object, RValue& out, const char* name);
// JS_Get with accessor pairs resolved through their getters (unset when missing).
void JS_GetValue(ZOObjectBase* object, RValue& out, const char* name);
bool JS_CanPut(ZOObjectBase* object, const char* name);
// May throw (a TypeError in strict code when the write is refused).
void JS_Put(ZOObjectBase* object, const RValue& value, const char* name, bool strict);
// The own-property function of ordinary objects: a node, else the variable slot; an accessor
// pair is read through its getter with the object as this.
void JS_Object_GetOwnProperty(ZOObjectBase* object, RValue& out, const char* name);
// The cell that function reads, as it stands (an accessor pair not resolved): the node, else the
// variable slot of the name; null when neither is there.
const RValue* JS_OrdinaryOwnCell(ZOObjectBase* object, const char* name);
// The first "[[DefineOwnProperty]]" of the object or its prototypes, else the ordinary one.
int32_t JS_DefineOwnProperty(ZOObjectBase* object, const char* name, const RValue& descriptor, bool throwFlag);
int32_t JS_Object_DefineOwnProperty(ZOObjectBase* object, const char* name, const RValue& descriptor, bool throwFlag);
// Out becomes a bool: whether the property is gone.
void JS_Object_Delete(ZOObjectBase* object, RValue& out, const char* name, bool strict);
// 0 done, 1 not a valid descriptor object. The out value is released first.
int32_t JS_ToPropertyDescriptor(RValue& out, const RValue& descriptorObject);
// A new descriptor object ("get"/"set" or "value"/"writable", then "enumerable",
// "configurable"), or undefined for an unset or undefined property.
void JS_FromPropertyDescriptor(RValue& out, const RValue& property);
// The interpreter's indexed read: Arrays by element index (undefined past the length), other
// objects by the node whose key equals the key. True when out was written.
bool JS_GetMember(const RValue& objectValue, const RValue& key, RValue& out);

// A property value or descriptor whose accessor pair, if any: the pair object (null otherwise).
ZOObjectBase* JS_AccessorPairOf(const RValue& value);
