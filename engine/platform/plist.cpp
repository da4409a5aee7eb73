/*
 * Converts between XML property lists and trees of Dictionary, Array and scalar objects, and reads
 * points, sizes and rectangles from brace text. Reading parses the XML into a document, unwraps
 * the <plist> element if there is one, and lets Reader walk the nodes recursively; Writer walks an
 * object tree the same way and builds the text. Both carry the depth down and pass failure up as
 * null or false, with the reason kept in an error string. Output is all or nothing: one bad
 * element or object spoils the whole result. The entry points without an error parameter log the
 * reason.
 */
#include "platform/plist.h"

#include "base/array.h"
#include "base/log.h"
#include "base/text.h"
#include "base/value.h"
#include "platform/file_utils.h"

#include <pugixml.hpp>

#include <charconv>
#include <cstring>
#include <vector>

namespace kit {
namespace plist {

namespace {

// Deeper nesting than any real file; keeps hostile input from exhausting the stack.
constexpr int kMaxDepth = 200;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// True for an empty string as well.
bool allSpace(const char* s) {
    for (; *s; ++s)
        if (!isSpace(*s)) return false;
    return true;
}

// Builds objects from XML nodes. A null or false result means error is already set, so callers on
// the way up just return.
struct Reader {
    std::string error;

    // Keeps only the first error, the one closest to the cause. It returns false so that a bool
    // method can fail in a single statement.
    bool fail(const std::string& what, const pugi::xml_node& node) {
        if (error.empty()) error = what + " (at offset " + std::to_string(node.offset_debug()) + ")";
        return false;
    }

    // The text of a leaf element: its character data, with no child elements allowed.
    bool leafText(const pugi::xml_node& node, std::string* out) {
        out->clear();
        // A comment can split text into several nodes, so the pieces are joined: <string>a<!-- x
        // -->b</string> gives "ab".
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            switch (c.type()) {
                case pugi::node_pcdata:
                case pugi::node_cdata: out->append(c.value()); break;
                case pugi::node_comment:
                case pugi::node_pi: break;
                default: return fail(std::string("<") + node.name() + "> holds an element", c);
            }
        }
        return true;
    }

    // The element children of a container; stray text is an error.
    bool elements(const pugi::xml_node& node, std::vector<pugi::xml_node>* out) {
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            switch (c.type()) {
                case pugi::node_element: out->push_back(c); break;
                case pugi::node_pcdata:
                case pugi::node_cdata:
                    // Whitespace can turn up as a text node, for example in a <dict> holding
                    // nothing but a line break, and must not count as stray text.
                    if (!allSpace(c.value())) return fail(std::string("text inside <") + node.name() + ">", c);
                    break;
                default: break;
            }
        }
        return true;
    }

    // Collects 6 bits per character and emits a byte whenever 8 are ready. For "TWE=": T (19) and
    // W (22) make 1238 with 12 bits, and 1238 >> 4 = 77, 'M'; E (4) makes 79236 with 10 bits, and
    // (79236 >> 2) & 0xFF = 97, 'a'. The 2 bits left over are dropped. Old high bits stay in acc,
    // which is why the mask is needed; unsigned overflow merely discards them.
    bool decodeBase64(const std::string& in, std::string* out, const pugi::xml_node& node) {
        out->clear();
        unsigned acc = 0;
        int bits = 0;
        bool padding = false;
        for (char ch : in) {
            if (isSpace(ch)) continue;
            if (ch == '=') {
                padding = true;
                continue;
            }
            int v;
            if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
            else if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
            else if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
            else if (ch == '+') v = 62;
            else if (ch == '/') v = 63;
            else return fail("bad character in <data>", node);
            // After the first '=' just spaces and further '=' may follow. Missing padding is
            // accepted: "TWE" decodes like "TWE=".
            if (padding) return fail("<data> continues after its padding", node);
            acc = (acc << 6) | static_cast<unsigned>(v);
            bits += 6;
            if (bits >= 8) {
                bits -= 8;
                out->push_back(static_cast<char>((acc >> bits) & 0xFF));
            }
        }
        return true;
    }

    // Picks the object type by element name and recurses for containers, each level passing depth
    // + 1.
    Ref* value(const pugi::xml_node& node, int depth) {
        // The root dictionary has depth 0, so depth 200 is still accepted and 201 is refused. The
        // test comes before any recursion, which bounds the stack use.
        if (depth > kMaxDepth) {
            fail("nesting too deep", node);
            return nullptr;
        }
        const char* name = node.name();
        if (std::strcmp(name, "dict") == 0) return dict(node, depth);
        if (std::strcmp(name, "array") == 0) {
            std::vector<pugi::xml_node> items;
            if (!elements(node, &items)) return nullptr;
            Array* array = Array::create();
            for (const auto& item : items) {
                Ref* v = value(item, depth + 1);
                // One bad item fails the whole array; a shortened array would shift the indexes of
                // the items after it.
                if (!v) return nullptr;
                array->addObject(v);
            }
            return array;
        }
        if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
            std::string text;
            if (!leafText(node, &text)) return nullptr;
            // Spaces and line breaks between the tags are tolerated, other text is not.
            if (!text::trim(text).empty()) {
                fail(std::string("<") + name + "/> holds text", node);
                return nullptr;
            }
            return Bool::create(name[0] == 't');
        }
        std::string text;
        // A <date> is kept as plain text without checking its form, and since it becomes a String,
        // Writer puts it out as <string>.
        if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0) {
            if (!leafText(node, &text)) return nullptr;
            return String::create(text);
        }
        if (std::strcmp(name, "integer") == 0) {
            if (!leafText(node, &text)) return nullptr;
            long long v = 0;
            if (!text::parseInteger(text, &v)) {
                fail("bad <integer> \"" + std::string(text::trim(text)) + "\"", node);
                return nullptr;
            }
            return Integer::create(v);
        }
        if (std::strcmp(name, "real") == 0) {
            if (!leafText(node, &text)) return nullptr;
            double v = 0;
            // Out of range still gives a value (inf or a tiny number); only junk is an error.
            if (!text::parseNumber(text, &v, true)) {
                fail("bad <real> \"" + std::string(text::trim(text)) + "\"", node);
                return nullptr;
            }
            return Double::create(v);
        }
        if (std::strcmp(name, "data") == 0) {
            // The decoded bytes share the String type with ordinary text, so such a String may
            // hold NUL bytes or bytes that are not UTF-8.
            std::string bytes;
            if (!leafText(node, &text) || !decodeBase64(text, &bytes, node)) return nullptr;
            return String::create(bytes);
        }
        fail(std::string("unknown element <") + name + ">", node);
        return nullptr;
    }

    Dictionary* dict(const pugi::xml_node& node, int depth) {
        std::vector<pugi::xml_node> items;
        if (!elements(node, &items)) return nullptr;
        Dictionary* d = Dictionary::create();
        // Children must alternate key, value, key, value, so each step takes two and the even
        // positions must be <key>.
        for (size_t i = 0; i < items.size(); i += 2) {
            if (std::strcmp(items[i].name(), "key") != 0) {
                fail(std::string("<") + items[i].name() + "> where a <key> belongs", items[i]);
                return nullptr;
            }
            std::string key;
            if (!leafText(items[i], &key)) return nullptr;
            // Catches an odd number of children before the value is indexed: with 3 items, i = 2
            // is a key and 3 >= 3 stops here.
            if (i + 1 >= items.size()) {
                fail("<key>" + key + "</key> has no value", items[i]);
                return nullptr;
            }
            Ref* v = value(items[i + 1], depth + 1);
            if (!v) return nullptr;
            d->setObject(v, key);
        }
        return d;
    }
};

void appendEscaped(std::string* out, const std::string& text) {
    // The bytes must be unsigned: as a signed char, a UTF-8 byte such as 0xC3 would be negative,
    // pass the c < 0x20 test and be written as a reference.
    for (unsigned char c : text) {
        switch (c) {
            case '&': out->append("&amp;"); break;
            case '<': out->append("&lt;"); break;
            case '>': out->append("&gt;"); break;
            case '\t':
            case '\n': out->push_back(static_cast<char>(c)); break;
            default:
                // Control characters (\r too, which a reader would fold into \n) as references.
                if (c < 0x20) {
                    // A carriage return, for example, becomes &#13;.
                    out->append("&#");
                    out->append(std::to_string(c));
                    out->push_back(';');
                } else {
                    out->push_back(static_cast<char>(c));
                }
        }
    }
}

// Appends to out as it walks, so after a failure out holds an unfinished document and must be
// dropped, as serialize does.
struct Writer {
    std::string out;
    std::string error;
    std::vector<const Ref*> open;  // containers being written, to refuse cycles

    void indent(int depth) { out.append(static_cast<size_t>(depth), '\t'); }

    bool leaf(const char* tag, const std::string& text, int depth) {
        // XML cannot express a NUL, not even as a character reference, so the text is refused.
        // Keys come through here too.
        if (text.find('\0') != std::string::npos) {
            error = "a text holds a NUL byte";
            return false;
        }
        indent(depth);
        out.append("<").append(tag).append(">");
        appendEscaped(&out, text);
        out.append("</").append(tag).append(">\n");
        return true;
    }

    // Each successful call must be paired with open.pop_back() once the container is written. The
    // list is therefore the path from the root to here: a container met twice side by side is
    // written twice, and only one inside itself is refused. The depth limit matches Reader's, so
    // nesting accepted here is accepted when read back.
    bool enter(const Ref* container, int depth) {
        if (depth > kMaxDepth) {
            error = "nesting too deep";
            return false;
        }
        for (const Ref* o : open) {
            if (o == container) {
                error = "a container holds itself";
                return false;
            }
        }
        open.push_back(container);
        return true;
    }

    // Tries the types one by one. dynamic_cast of a null pointer gives null, so a null object
    // falls through to the error at the end.
    bool value(const Ref* obj, int depth) {
        if (const auto* s = dynamic_cast<const String*>(obj)) return leaf("string", s->getString(), depth);
        if (const auto* i = dynamic_cast<const Integer*>(obj)) {
            indent(depth);
            out.append("<integer>").append(std::to_string(i->getValue())).append("</integer>\n");
            return true;
        }
        if (const auto* d = dynamic_cast<const Double*>(obj)) {
            char buf[64];
            auto r = text::numberToChars(buf, buf + sizeof buf, d->getValue());
            indent(depth);
            // The text ends at r.ptr; nothing here relies on a terminating NUL in buf.
            out.append("<real>").append(buf, r.ptr).append("</real>\n");
            return true;
        }
        if (const auto* b = dynamic_cast<const Bool*>(obj)) {
            indent(depth);
            out.append(b->getValue() ? "<true/>\n" : "<false/>\n");
            return true;
        }
        if (const auto* a = dynamic_cast<const Array*>(obj)) {
            if (!enter(a, depth)) return false;
            indent(depth);
            if (a->count() == 0) {
                out.append("<array/>\n");
            } else {
                out.append("<array>\n");
                for (const Ref* item : a->items())
                    if (!value(item, depth + 1)) return false;
                indent(depth);
                out.append("</array>\n");
            }
            open.pop_back();
            return true;
        }
        if (const auto* d = dynamic_cast<const Dictionary*>(obj)) return dict(d, depth);
        error = obj ? "an object of a type a plist cannot hold" : "a null object";
        return false;
    }

    bool dict(const Dictionary* d, int depth) {
        if (!enter(d, depth)) return false;
        indent(depth);
        if (d->count() == 0) {
            out.append("<dict/>\n");
        } else {
            out.append("<dict>\n");
            for (const auto& kv : d->items()) {
                if (!leaf("key", kv.first, depth + 1)) return false;
                if (!value(kv.second, depth + 1)) {
                    // The error passes through every enclosing dictionary on its way up, and the
                    // check lets only the innermost one add its key. A null under "b" inside "a"
                    // reports key "b" alone.
                    if (error.find(" under key ") == std::string::npos) error += " under key \"" + kv.first + "\"";
                    return false;
                }
            }
            indent(depth);
            out.append("</dict>\n");
        }
        open.pop_back();
        return true;
    }
};

// Skips spaces, then expects c.
bool expect(const char*& p, const char* end, char c) {
    while (p < end && isSpace(*p)) ++p;
    // The end is tested before reading the character. On a mismatch p stays on the offending
    // character, after any skipped spaces.
    if (p == end || *p != c) return false;
    ++p;
    return true;
}

bool number(const char*& p, const char* end, float* out) {
    while (p < end && isSpace(*p)) ++p;
    // A leading '+' is stepped over here, so "+5" reads as 5.
    if (p < end && *p == '+') ++p;
    auto r = text::numberFromChars(p, end, *out);
    // Both an error code and an empty match count as failure, and p moves on only after success.
    if (r.ec != std::errc() || r.ptr == p) return false;
    p = r.ptr;
    return true;
}

// Reads "{3, -4.5}" as a = 3 and b = -4.5. Each step moves p, so the order of the tests is the
// grammar, and && stops at the first that fails. *a may already be set when a later step fails.
bool pair(const char*& p, const char* end, float* a, float* b) {
    return expect(p, end, '{') && number(p, end, a) && expect(p, end, ',') && number(p, end, b) &&
           expect(p, end, '}');
}

// Lets trailing spaces pass but refuses leftovers, as in "{1,2}x".
bool atEnd(const char* p, const char* end) {
    while (p < end && isSpace(*p)) ++p;
    return p == end;
}

}  // namespace

Dictionary* parseDictionary(const char* data, size_t size, std::string* error) {
    std::string ignored;
    // Lets the code below write the reason without testing for null. It is cleared first, so it
    // stays empty on success.
    std::string& err = error ? *error : ignored;
    err.clear();
    if (!data || size == 0) {
        err = "empty input";
        return nullptr;
    }
    // The nodes used below are handles into this document, so it must outlive the walk; the text
    // is copied into the objects.
    pugi::xml_document doc;
    // Keep a whitespace-only text when it is the whole <string>: "  " is a value.
    const pugi::xml_parse_result parsed =
        doc.load_buffer(data, size, pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_auto);
    if (!parsed) {
        err = std::string("XML error: ") + parsed.description() + " (at offset " + std::to_string(parsed.offset) + ")";
        return nullptr;
    }
    pugi::xml_node root = doc.document_element();
    Reader reader;
    // The <plist> wrapper is optional: a bare <dict> as the root element is accepted too.
    if (std::strcmp(root.name(), "plist") == 0) {
        std::vector<pugi::xml_node> items;
        if (!reader.elements(root, &items)) {
            err = reader.error;
            return nullptr;
        }
        if (items.size() != 1) {
            err = "<plist> must hold exactly one value";
            return nullptr;
        }
        root = items[0];
    }
    // Another type at the top, such as an array, is valid in a plist but refused here, since the
    // result must be a Dictionary.
    if (std::strcmp(root.name(), "dict") != 0) {
        err = std::string("the root is <") + root.name() + ">, not <dict>";
        return nullptr;
    }
    Dictionary* d = reader.dict(root, 0);
    if (!d) err = reader.error;
    return d;
}

Dictionary* parseDictionary(const char* data, size_t size) {
    std::string error;
    Dictionary* d = parseDictionary(data, size, &error);
    if (!d) log("plist: cannot read a dictionary: %s", error.c_str());
    return d;
}

Dictionary* readDictionaryFromFile(const std::string& nameOrPath) {
    FileUtils* fu = FileUtils::getInstance();
    const std::string path = fu->fullPathForFilename(nameOrPath);
    if (path.empty()) {
        log("plist: file not found: %s", nameOrPath.c_str());
        return nullptr;
    }
    std::string text, error;
    Dictionary* d = nullptr;
    // Reading and parsing share one error string, and the parse overload that does not log is
    // used, so a failure gives a single log line that names the file.
    if (fu->readFile(path, FileUtils::kMaxTextBytes, &text, &error)) d = parseDictionary(text.data(), text.size(), &error);
    if (!d) log("plist: cannot read %s: %s", path.c_str(), error.c_str());
    return d;
}

// Returns "" on failure. A successful result is never empty, since it holds at least the XML
// header, so callers can test for that.
std::string serialize(const Dictionary* dict) {
    if (!dict) {
        log("plist: nothing to write (null dictionary)");
        return "";
    }
    Writer w;
    w.out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
    if (!w.dict(dict, 0)) {
        log("plist: cannot write the dictionary: %s", w.error.c_str());
        return "";
    }
    w.out.append("</plist>\n");
    return w.out;
}

bool writeDictionaryToFile(const Dictionary* dict, const std::string& path) {
    const std::string text = serialize(dict);
    // Stops before the file is touched, so a dictionary that cannot be written leaves the existing
    // file in place.
    if (text.empty()) return false;
    return FileUtils::writeStringToFile(text, path);
}

bool parsePoint(const std::string& text, Vec2* out) {
    const char* p = text.c_str();
    const char* end = p + text.size();
    float x, y;
    // *out is set only once the whole text has matched, so a caller's default survives bad input.
    if (!pair(p, end, &x, &y) || !atEnd(p, end)) return false;
    *out = Vec2(x, y);
    return true;
}

// A size has the same form as a point, "{width,height}", so the point parser does the work.
bool parseSize(const std::string& text, Size* out) {
    Vec2 v;
    if (!parsePoint(text, &v)) return false;
    *out = Size(v.x, v.y);
    return true;
}

bool parseRect(const std::string& text, Rect* out) {
    const char* p = text.c_str();
    const char* end = p + text.size();
    float x, y, w, h;
    // Two pairs inside outer braces: "{{1,2},{32,16}}" gives x = 1, y = 2, w = 32, h = 16. The
    // four floats start unset and are read only when every step has succeeded.
    if (!expect(p, end, '{') || !pair(p, end, &x, &y) || !expect(p, end, ',') || !pair(p, end, &w, &h) ||
        !expect(p, end, '}') || !atEnd(p, end))
        return false;
    *out = Rect(x, y, w, h);
    return true;
}

}  // namespace plist
}  // namespace kit
