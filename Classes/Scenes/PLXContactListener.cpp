/*
 * Forwards each new Box2D contact to the bound play field.
 */
#include "Scenes/PLXContactListener.h"

#include "Scenes/PLXGameMainLayer.h"

void PLXContactListener::BeginContact(b2Contact* contact) {
    if (layer) layer->beginContact(contact);
}
