#pragma once
// A record that maps itself to and from a JSON value of the save text.

#include <picojson.h>

class IJson {
public:
    virtual ~IJson() = default;
    /// Takes the record's contents from value; members that are absent or of another JSON type
    /// leave their fields as they are.
    virtual void setJsonValue(picojson::value value) = 0;
    /// The record's contents as a JSON object.
    virtual picojson::object getJsonObject() = 0;
};
