/*
 * Defines the one shared rules record, zero-initialised through its static storage.
 */
#include "core/face_rules.h"

FaceRULES faceRules;
