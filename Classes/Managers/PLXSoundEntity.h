#pragma once
// One row of the sound tables: an id and its file.

#include "base/ref.h"

#include <string>

class PLXSoundEntity : public kit::Ref {
public:
    /// A new autoreleased row (id 0, no file).
    static PLXSoundEntity* create();
    /// A new autoreleased row for fileName; the caller sets the id.
    static PLXSoundEntity* createWithFileName(const std::string& fileName);

    int getId() const { return id; }
    void setId(int value) { id = value; }
    const std::string& getFileName() const { return fileName; }
    void setFileName(const std::string& value) { fileName = value; }

protected:
    PLXSoundEntity() = default;
    int id = 0;
    std::string fileName;
};
