#pragma once
// Settings that are not game records: each object names its values by a key prefix and keeps them
// as texts in one process-wide dictionary, stored as "data_1.plist" in the writable folder.

#include "base/ref.h"

#include <string>

namespace kit {
class Dictionary;
class String;
}

class BaseData : public kit::Ref {
public:
    /// Returns true.
    virtual bool init();
    /// A copy of keyPrefix.
    virtual std::string getKeyPrefix() const;
    virtual void setKeyPrefix(std::string prefix);
    /// Reads the object's fields from the dictionary (nothing here; subclasses read theirs).
    virtual void loadData();
    /// Writes the dictionary file when flush is set (subclasses store their fields first). Never
    /// writes over an unreadable file that could not be moved aside.
    virtual void saveData(bool flush);
    /// The dictionary's entry for key, or null.
    virtual kit::Ref* getDic(const std::string& key);
    /// Sets the dictionary's entry for key (a null value removes it).
    virtual void setDic(kit::Ref* value, const std::string& key);

    /// The shared dictionary, read from the file on first use (empty when there is none). A file
    /// that cannot be read is renamed aside (never overwritten) and logged; the dictionary then
    /// starts empty.
    static kit::Dictionary* getDataDictionary();
    /// The dictionary file's full path.
    static std::string getDataFilePath();
    /// Forgets the shared dictionary so the next use reads the file again (tests, tools).
    static void purgeDataDictionary();

    /// keyPrefix + "_" + name.
    std::string toKey(std::string name);

    /// Value makers: new autoreleased text objects.
    static kit::String* toVal(const char* text);
    /// "1" or "0".
    static kit::String* toVal(bool value);
    /// "%d".
    static kit::String* toVal(int value);
    /// "%ld".
    static kit::String* toVal(long value);
    /// "%f" (six decimals).
    static kit::String* toVal(float value);
    /// "%f" (six decimals).
    static kit::String* toVal(double value);

    /// Value readers: def unless obj is a text object.
    /// The text.
    static std::string toStr(kit::Ref* obj, std::string def);
    /// False for "", "0" and "false"; true for any other text.
    static bool toBool(kit::Ref* obj, bool def);
    /// The leading decimal integer as atoi reads it (0 when there is none; clamped to int).
    static int toInt(kit::Ref* obj, int def);
    /// The text read as a double (atof), truncated towards zero (clamped to long; NaN gives 0).
    static long toLong(kit::Ref* obj, long def);
    /// The text read as a double (atof), narrowed to float.
    static float toFloat(kit::Ref* obj, float def);
    /// The text read as a double (atof).
    static double toDouble(kit::Ref* obj, double def);

    /// File name of the dictionary inside the writable folder.
    static const char* const kDataFileName;

protected:
    BaseData() = default;
    /// Prefix of this object's keys.
    std::string keyPrefix;

private:
    static kit::Dictionary* _dataDic;
};
