// Reading an XML property list (plist, dict, key, array, string, integer, real, true, false) into a
// ClsVariant tree: the background indexes the content host serves arrive this way.
#pragma once

class ClsXml;
class ClsVariant;

// Converts the node into the variant, which the caller passes null: dicts become maps keyed by strings,
// arrays arrays, the scalar elements strings, integers, doubles and booleans. A node that is not an element
// is skipped (true, variant untouched). False when the tree is not a property list; the variant then keeps
// what was added before the failure.
bool loadPropertyList(ClsXml* node, ClsVariant& value);
