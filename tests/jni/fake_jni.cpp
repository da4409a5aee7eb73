/*
 * Lets code that talks to Java through JNI run in a plain process, by filling the JNI function
 * tables with C++ functions. A test registers classes and methods; the code under test then looks
 * them up, and its static calls are decoded by signature, recorded as text and answered with the
 * result or exception set for that method. References are addresses of objects kept in a map, and
 * method ids are addresses of registered entries. The table functions reach this state through one
 * current instance. Calls made while an exception is pending are noted as violations instead of
 * being stopped.
 */
#include "fake_jni.h"

#include "android/jni_helper.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {
// The table entries are plain functions with no room for a context, so they find their instance
// here. The env or vm passed to from() is not looked at, which means one fake can be in use at a
// time.
FakeJni* g_current = nullptr;

// A JNI function the fake does not offer: the test fails loudly instead of crashing somewhere.
void unexpectedFunction() {
    // This sits in slots of many different signatures, so it must not return to a caller that
    // expects some other result; abort ends the process first.
    std::fprintf(stderr, "FakeJni: the code under test called a JNI function the fake does not offer\n");
    std::abort();
}

std::string utf8(const std::u16string& s) { return kit::JniHelper::utf16ToUtf8(s.data(), s.size()); }

// The parameter types of a method signature, one letter each ('L' for any object).
std::string parameterKinds(const std::string& signature) {
    std::string kinds;
    // Starts past the opening bracket. "(ILjava/lang/String;[F)V" gives "ILL": an int, a string
    // and an array, with the return type left out.
    size_t i = 1;
    while (i < signature.size() && signature[i] != ')') {
        char c = signature[i];
        if (c == 'L') {
            kinds += 'L';
            i = signature.find(';', i) + 1;
        } else if (c == '[') {
            kinds += 'L';
            while (signature[i] == '[') ++i;
            // After the brackets, an object element type runs to its semicolon and a primitive one
            // is a single letter, so "[[I" counts as one parameter.
            i = signature[i] == 'L' ? signature.find(';', i) + 1 : i + 1;
        } else {
            kinds += c;
            ++i;
        }
    }
    return kinds;
}

}  // namespace

struct FakeJniFunctions {
    static FakeJni* self(JNIEnv* env) { return FakeJni::from(env); }

    // The calling thread counts as attached whatever version is asked for, so code that attaches
    // only when GetEnv fails does not go that way here.
    static jint GetEnv(JavaVM* vm, void** penv, jint) {
        *penv = FakeJni::from(vm)->env();
        return JNI_OK;
    }
    static jint AttachCurrentThread(JavaVM* vm, void** penv, void*) {
        *penv = FakeJni::from(vm)->env();
        return JNI_OK;
    }
    static jint DetachCurrentThread(JavaVM*) { return JNI_OK; }

    static jclass FindClass(JNIEnv* env, const char* name) {
        FakeJni* f = self(env);
        f->checkNotPending("FindClass");
        if (!f->hasClass(name)) {
            // As in real JNI, a failed lookup returns null and leaves an exception pending, which
            // the caller has to clear before its next lookup.
            f->throwNew("java/lang/NoClassDefFoundError", name);
            return nullptr;
        }
        FakeJni::Object o{FakeJni::Object::Class, name, {}, {}, {}};
        return static_cast<jclass>(f->makeLocal(o));
    }
    // JNI allows the exception functions and DeleteLocalRef while an exception is pending, so they
    // skip the checkNotPending that the lookups and calls make.
    static jboolean ExceptionCheck(JNIEnv* env) { return self(env)->pending_ ? JNI_TRUE : JNI_FALSE; }
    static jthrowable ExceptionOccurred(JNIEnv* env) {
        FakeJni* f = self(env);
        if (!f->pending_) return nullptr;
        // Hands out a copy as a new local reference, so it stays readable after ExceptionClear and
        // the caller has to delete it.
        return static_cast<jthrowable>(f->makeLocal(*f->pending_));
    }
    static void ExceptionClear(JNIEnv* env) {
        FakeJni* f = self(env);
        f->pending_ = nullptr;
    }
    static void DeleteLocalRef(JNIEnv* env, jobject ref) { self(env)->deleteRef(ref); }
    static jmethodID GetStaticMethodID(JNIEnv* env, jclass cls, const char* name, const char* sig) {
        FakeJni* f = self(env);
        f->checkNotPending("GetStaticMethodID");
        FakeJni::Object* c = f->object(cls);
        // An unknown class reference takes the same path as a missing method: null, with
        // NoSuchMethodError pending.
        jmethodID id = c ? f->findMethod(c->className, name, sig) : nullptr;
        if (!id) f->throwNew("java/lang/NoSuchMethodError", name);
        return id;
    }
    static jmethodID GetMethodID(JNIEnv* env, jclass cls, const char* name, const char* sig) {
        FakeJni* f = self(env);
        f->checkNotPending("GetMethodID");
        FakeJni::Object* c = f->object(cls);
        // Entries do not record whether a method is static, so this is the same search as for
        // static methods.
        jmethodID id = c ? f->findMethod(c->className, name, sig) : nullptr;
        if (!id) f->throwNew("java/lang/NoSuchMethodError", name);
        return id;
    }
    // Only Object.toString is offered (the description of a cleared exception).
    static jobject CallObjectMethodV(JNIEnv* env, jobject obj, jmethodID, va_list) {
        FakeJni* f = self(env);
        f->checkNotPending("CallObjectMethod");
        FakeJni::Object* o = f->object(obj);
        // The method id is ignored and the text is built from the object, for example
        // "java/lang/IllegalStateException: show failed" for a method named show that was set to
        // throw.
        std::u16string text = o ? kit::JniHelper::utf8ToUtf16(o->className) : u"?";
        if (o && !o->text.empty()) text += u": " + o->text;
        return f->newString(text);
    }

    // Shared by the static calls: decodes the arguments, records the call, raises the exception if
    // one is set, and returns the entry so that the caller can pick the result of its own type.
    static FakeJni::Entry* invoke(JNIEnv* env, jmethodID id, va_list args, const char* function) {
        FakeJni* f = self(env);
        f->checkNotPending(function);
        FakeJni::Entry* e = f->findEntry(id);
        // Without the entry there is no signature, and without a signature the argument list
        // cannot be read.
        if (!e) {
            std::fprintf(stderr, "FakeJni: %s with an unknown method\n", function);
            std::abort();
        }
        std::vector<std::string> values;
        // Each va_arg must name the type that was really passed, or this argument and those after
        // it are read wrongly.
        for (char kind : parameterKinds(e->signature)) {
            switch (kind) {
                case 'L': {
                    jobject o = va_arg(args, jobject);
                    FakeJni::Object* obj = f->object(o);
                    // A null reference becomes "null", a string its text in UTF-8, and other
                    // objects a fixed mark.
                    values.push_back(!o ? "null" : obj && obj->kind == FakeJni::Object::String ? utf8(obj->text) : "<object>");
                    break;
                }
                case 'J': values.push_back(std::to_string(va_arg(args, jlong))); break;
                case 'F':
                // A float is widened to double when passed through variable arguments, so both
                // kinds are read as double; 1.5 is recorded as "1.500000".
                case 'D': values.push_back(std::to_string(va_arg(args, double))); break;
                case 'Z': values.push_back(va_arg(args, int) ? "true" : "false"); break;
                // The smaller integer types, like the boolean above, arrive widened to int.
                default: values.push_back(std::to_string(va_arg(args, int))); break;
            }
        }
        // Recorded before the exception is raised, so a call that fails still appears among the
        // invocations.
        f->record(*e, values);
        if (e->method.throws) f->throwNew("java/lang/IllegalStateException", e->name + " failed");
        return e;
    }
    static void CallStaticVoidMethodV(JNIEnv* env, jclass, jmethodID id, va_list args) {
        invoke(env, id, args, "CallStaticVoidMethod");
    }
    static jint CallStaticIntMethodV(JNIEnv* env, jclass, jmethodID id, va_list args) {
        FakeJni::Entry* e = invoke(env, id, args, "CallStaticIntMethod");
        // With an exception pending the result has no meaning for the caller, so the configured
        // value is held back.
        return e->method.throws ? 0 : e->method.intResult;
    }
    static jboolean CallStaticBooleanMethodV(JNIEnv* env, jclass, jmethodID id, va_list args) {
        FakeJni::Entry* e = invoke(env, id, args, "CallStaticBooleanMethod");
        return !e->method.throws && e->method.boolResult ? JNI_TRUE : JNI_FALSE;
    }
    static jstring NewString(JNIEnv* env, const jchar* chars, jsize n) {
        FakeJni* f = self(env);
        f->checkNotPending("NewString");
        // The length is explicit, so a zero character inside the text is kept.
        return f->newString(std::u16string(reinterpret_cast<const char16_t*>(chars), size_t(n)));
    }
    static jstring NewStringUTF(JNIEnv* env, const char* text) {
        FakeJni* f = self(env);
        f->checkNotPending("NewStringUTF");
        return f->newString(kit::JniHelper::utf8ToUtf16(text));
    }
    static jsize GetStringLength(JNIEnv* env, jstring s) {
        FakeJni* f = self(env);
        f->checkNotPending("GetStringLength");
        // Counts UTF-16 units, so a character outside the basic plane counts as two. The reference
        // must be a live one, since object() gives null for others.
        return jsize(f->object(s)->text.size());
    }
    static const jchar* GetStringChars(JNIEnv* env, jstring s, jboolean* isCopy) {
        FakeJni* f = self(env);
        f->checkNotPending("GetStringChars");
        if (isCopy) *isCopy = JNI_FALSE;
        // Points straight into the stored string, hence isCopy is false and the release has
        // nothing to free. The pointer is good until the reference is deleted.
        return reinterpret_cast<const jchar*>(f->object(s)->text.data());
    }
    static void ReleaseStringChars(JNIEnv*, jstring, const jchar*) {}
    static jsize GetArrayLength(JNIEnv* env, jarray a) {
        FakeJni* f = self(env);
        f->checkNotPending("GetArrayLength");
        FakeJni::Object* o = f->object(a);
        return jsize(o->kind == FakeJni::Object::IntArray ? o->ints.size() : o->floats.size());
    }
    static void GetIntArrayRegion(JNIEnv* env, jintArray a, jsize start, jsize n, jint* out) {
        FakeJni* f = self(env);
        f->checkNotPending("GetIntArrayRegion");
        FakeJni::Object* o = f->object(a);
        // The range is used as given: start + n must not go past the end of the array.
        for (jsize i = 0; i < n; ++i) out[i] = o->ints[size_t(start + i)];
    }
    static void GetFloatArrayRegion(JNIEnv* env, jfloatArray a, jsize start, jsize n, jfloat* out) {
        FakeJni* f = self(env);
        f->checkNotPending("GetFloatArrayRegion");
        FakeJni::Object* o = f->object(a);
        for (jsize i = 0; i < n; ++i) out[i] = o->floats[size_t(start + i)];
    }
};

std::string FakeJni::Invocation::toString() const {
    std::string s = name + "(";
    for (size_t i = 0; i < args.size(); ++i) s += (i ? ", " : "") + args[i];
    return s + ")";
}

FakeJni::FakeJni() {
    // The JNI table consists of pointers, so it can be filled as an array of slots. This must come
    // before the assignments below, which replace the slots that are supported.
    void** slots = reinterpret_cast<void**>(&functions_);
    for (size_t i = 0; i < sizeof(functions_) / sizeof(void*); ++i)
        slots[i] = reinterpret_cast<void*>(&unexpectedFunction);
    void** invokeSlots = reinterpret_cast<void**>(&invoke_);
    for (size_t i = 0; i < sizeof(invoke_) / sizeof(void*); ++i)
        invokeSlots[i] = reinterpret_cast<void*>(&unexpectedFunction);
    functions_.FindClass = &FakeJniFunctions::FindClass;
    functions_.ExceptionCheck = &FakeJniFunctions::ExceptionCheck;
    functions_.ExceptionOccurred = &FakeJniFunctions::ExceptionOccurred;
    functions_.ExceptionClear = &FakeJniFunctions::ExceptionClear;
    functions_.DeleteLocalRef = &FakeJniFunctions::DeleteLocalRef;
    functions_.GetStaticMethodID = &FakeJniFunctions::GetStaticMethodID;
    functions_.GetMethodID = &FakeJniFunctions::GetMethodID;
    // The variadic wrappers of the C++ JNIEnv forward to the V forms, so those are the ones that
    // need filling.
    functions_.CallObjectMethodV = &FakeJniFunctions::CallObjectMethodV;
    functions_.CallStaticVoidMethodV = &FakeJniFunctions::CallStaticVoidMethodV;
    functions_.CallStaticIntMethodV = &FakeJniFunctions::CallStaticIntMethodV;
    functions_.CallStaticBooleanMethodV = &FakeJniFunctions::CallStaticBooleanMethodV;
    functions_.NewString = &FakeJniFunctions::NewString;
    functions_.NewStringUTF = &FakeJniFunctions::NewStringUTF;
    functions_.GetStringLength = &FakeJniFunctions::GetStringLength;
    functions_.GetStringChars = &FakeJniFunctions::GetStringChars;
    functions_.ReleaseStringChars = &FakeJniFunctions::ReleaseStringChars;
    functions_.GetArrayLength = &FakeJniFunctions::GetArrayLength;
    functions_.GetIntArrayRegion = &FakeJniFunctions::GetIntArrayRegion;
    functions_.GetFloatArrayRegion = &FakeJniFunctions::GetFloatArrayRegion;
    invoke_.GetEnv = &FakeJniFunctions::GetEnv;
    invoke_.AttachCurrentThread = &FakeJniFunctions::AttachCurrentThread;
    invoke_.DetachCurrentThread = &FakeJniFunctions::DetachCurrentThread;
    env_.functions = &functions_;
    vm_.functions = &invoke_;
    g_current = this;
    // findMethod falls back to this entry, so toString can be looked up on whatever class the
    // caller holds.
    addMethod("java/lang/Object", "toString", "()Ljava/lang/String;");
}

FakeJni::~FakeJni() {
    // A newer fake may have taken over as the current one, and it must stay in place when an older
    // one is destroyed.
    if (g_current == this) g_current = nullptr;
}

FakeJni* FakeJni::from(JNIEnv*) { return g_current; }
FakeJni* FakeJni::from(JavaVM*) { return g_current; }

void FakeJni::addClass(const std::string& className) { classes_[className] = true; }

void FakeJni::addMethod(const std::string& className, const std::string& name, const std::string& signature) {
    addMethod(className, name, signature, Method());
}

void FakeJni::addMethod(const std::string& className, const std::string& name, const std::string& signature,
                        Method m) {
    addClass(className);
    // Each entry has its own allocation because its address serves as the method id; it has to
    // stay put when the vector grows.
    entries_.push_back(std::unique_ptr<Entry>(new Entry{className, name, signature, m}));
}

// Returns a reference, so a test can change the result or make the method throw after registering
// it. Asking for an unregistered method aborts.
FakeJni::Method& FakeJni::method(const std::string& className, const std::string& name, const std::string& signature) {
    for (auto& e : entries_)
        if (e->className == className && e->name == name && e->signature == signature) return e->method;
    std::fprintf(stderr, "FakeJni: no method %s.%s%s\n", className.c_str(), name.c_str(), signature.c_str());
    std::abort();
}

bool FakeJni::hasClass(const std::string& className) const { return classes_.count(className) != 0; }

// The first match wins, so registering the same method twice leaves the earlier entry in charge.
jmethodID FakeJni::findMethod(const std::string& className, const std::string& name, const std::string& signature) {
    for (auto& e : entries_)
        if (e->className == className && e->name == name && e->signature == signature)
            return reinterpret_cast<jmethodID>(e.get());
    // Every class answers Object's methods.
    if (className != "java/lang/Object") return findMethod("java/lang/Object", name, signature);
    // Reached when Object itself lacks the method, which also ends the recursion.
    return nullptr;
}

FakeJni::Entry* FakeJni::findEntry(jmethodID id) {
    // Compares addresses without reading through the id, so a foreign id gives null instead of a
    // crash.
    for (auto& e : entries_)
        if (reinterpret_cast<jmethodID>(e.get()) == id) return e.get();
    return nullptr;
}

void FakeJni::record(const Entry& entry, std::vector<std::string> args) {
    invocations_.push_back(Invocation{entry.className, entry.name, entry.signature, std::move(args)});
}

jobject FakeJni::makeLocal(Object o) {
    auto owned = std::make_unique<Object>(std::move(o));
    // The address of the heap object is both the reference and the map key; moving the unique_ptr
    // into the map does not change it.
    jobject ref = reinterpret_cast<jobject>(owned.get());
    objects_[ref] = std::move(owned);
    // Goes up here and down in deleteRef, so a count that stays raised shows references the code
    // under test did not delete.
    ++liveLocalRefs_;
    return ref;
}

FakeJni::Object* FakeJni::object(jobject ref) {
    auto it = objects_.find(ref);
    return it == objects_.end() ? nullptr : it->second.get();
}

void FakeJni::deleteRef(jobject ref) {
    if (!ref) return;
    auto it = objects_.find(ref);
    if (it == objects_.end()) {
        // Covers a second delete of the same reference too, as the first one removed it from the
        // map.
        violations_.push_back("DeleteLocalRef of an unknown reference");
        return;
    }
    if (it->second.get() == pending_) pending_ = nullptr;
    objects_.erase(it);
    --liveLocalRefs_;
}

void FakeJni::checkNotPending(const char* function) {
    // Notes the name of the function and lets the call go on, so one run can collect several
    // violations.
    if (pending_) violations_.push_back(function);
}

void FakeJni::throwNew(const std::string& className, const std::string& message) {
    // The pending exception is a reference of its own until cleared (not a local of the caller).
    static thread_local Object storage;
    // A later throw overwrites this object; references from ExceptionOccurred are copies and keep
    // the earlier text.
    storage = Object{Object::Throwable, className, kit::JniHelper::utf8ToUtf16(message), {}, {}};
    pending_ = &storage;
}

jstring FakeJni::newString(const std::u16string& text) {
    return static_cast<jstring>(makeLocal(Object{Object::String, "java/lang/String", text, {}, {}}));
}

jintArray FakeJni::newIntArray(const std::vector<jint>& values) {
    // Also a counted local reference, so whoever asks for the array has to delete it to bring the
    // count back down.
    return static_cast<jintArray>(makeLocal(Object{Object::IntArray, "[I", {}, values, {}}));
}

jfloatArray FakeJni::newFloatArray(const std::vector<jfloat>& values) {
    return static_cast<jfloatArray>(makeLocal(Object{Object::FloatArray, "[F", {}, {}, values}));
}
