/*
 * Looks up Java classes and static methods, attaches native threads to the VM when they need it,
 * and converts text between UTF-8 and UTF-16. setJavaVM has to run first: it stores the VM that
 * getEnv reads and, given an anchor class, the class loader that findClass falls back on. A method
 * look-up passes through getEnv, findClass and GetStaticMethodID, and hands out a class reference
 * only when all three succeed. Failed look-ups clear their Java exception before further JNI work,
 * since few JNI calls are allowed while one is pending.
 */
#include "android/jni_helper.h"

#include "base/log.h"

#include <pthread.h>

#include <atomic>

namespace kit {

namespace {

// Atomic because getEnv may read it on any thread; the loader fields below are plain, so setJavaVM
// has to finish before other threads look up classes.
std::atomic<JavaVM*> g_vm{nullptr};
jobject g_classLoader = nullptr;      // global reference, or null
jmethodID g_loadClass = nullptr;      // ClassLoader.loadClass(String)
// Valid only once makeThreadKey has run, which is why pthread_once comes before each use.
pthread_key_t g_threadKey;
pthread_once_t g_keyOnce = PTHREAD_ONCE_INIT;

// pthread runs this at thread exit only where the key holds a non-null value, and getEnv sets one
// only on threads it attached itself. Threads that belong to Java are therefore never detached
// here.
void detachThread(void*) {
    if (JavaVM* vm = g_vm.load()) vm->DetachCurrentThread();
}

void makeThreadKey() { pthread_key_create(&g_threadKey, detachThread); }

// FindClass, then the application's class loader: a thread the VM attached for us sees only the
// system loader through FindClass.
jclass findClass(JNIEnv* env, const char* className) {
    jclass cls = env->FindClass(className);
    if (cls) return cls;
    // The failed FindClass left an exception pending, which has to go before NewStringUTF may be
    // called.
    env->ExceptionClear();
    if (!g_classLoader || !g_loadClass) return nullptr;
    // loadClass wants the dotted form of the name: "a/b/C" becomes "a.b.C".
    std::string dotted(className);
    for (char& c : dotted)
        if (c == '/') c = '.';
    jstring name = env->NewStringUTF(dotted.c_str());
    if (!name) {
        env->ExceptionClear();
        return nullptr;
    }
    cls = static_cast<jclass>(env->CallObjectMethod(g_classLoader, g_loadClass, name));
    env->DeleteLocalRef(name);
    // loadClass reports an unknown class by throwing, so the exception decides and not the
    // returned value.
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        if (cls) env->DeleteLocalRef(cls);
        return nullptr;
    }
    return cls;
}

// Expects a code point that is no surrogate; utf16ToUtf8 replaces those first. The lead byte
// carries the length mark and the top bits, each following byte six more bits.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC gives 0xE2 0x82 0xAC: 0x20AC >> 12 is 2, the middle six bits are 0x02 and the low
        // six are 0x2C.
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

}  // namespace

void JniHelper::setJavaVM(JavaVM* vm, const char* anchorClass) {
    // Stored before anything else because getEnv below reads it.
    g_vm.store(vm);
    pthread_once(&g_keyOnce, makeThreadKey);
    if (!vm || !anchorClass) return;
    JNIEnv* env = getEnv();
    if (!env) return;
    // A thread that came from Java, such as the one running JNI_OnLoad, can see the application's
    // classes through FindClass, so the loader is fetched here for threads that cannot.
    jclass anchor = env->FindClass(anchorClass);
    if (!anchor) {
        env->ExceptionClear();
        log("JniHelper: anchor class %s not found; only FindClass will find classes", anchorClass);
        return;
    }
    jclass classClass = env->FindClass("java/lang/Class");
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    if (classClass && loaderClass) {
        // Each step runs only if the one before it succeeded, so no look-up or call follows a
        // failed GetMethodID; clearException then removes what the failure left.
        jmethodID getLoader = env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
        jmethodID loadClass = getLoader ? env->GetMethodID(loaderClass, "loadClass",
                                                           "(Ljava/lang/String;)Ljava/lang/Class;")
                                        : nullptr;
        jobject loader = loadClass ? env->CallObjectMethod(anchor, getLoader) : nullptr;
        if (!clearException(env, "JniHelper::setJavaVM") && loader) {
            if (g_classLoader) env->DeleteGlobalRef(g_classLoader);
            // The local reference ends with this native call and belongs to this thread, so a
            // global one is kept. The earlier global reference is released first, which lets
            // setJavaVM run again without leaking.
            g_classLoader = env->NewGlobalRef(loader);
            g_loadClass = loadClass;
        }
        if (loader) env->DeleteLocalRef(loader);
    }
    // Covers the case where one of the two FindClass calls failed and the block above was skipped.
    clearException(env, "JniHelper::setJavaVM");
    if (classClass) env->DeleteLocalRef(classClass);
    if (loaderClass) env->DeleteLocalRef(loaderClass);
    env->DeleteLocalRef(anchor);
}

JavaVM* JniHelper::getJavaVM() { return g_vm.load(); }

JNIEnv* JniHelper::getEnv() {
    JavaVM* vm = g_vm.load();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    const jint got = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4);
    if (got == JNI_OK) return env;
    // Only a detached thread can be helped by attaching; any other result is final.
    if (got != JNI_EDETACHED) {
        log("JniHelper: GetEnv failed (%d)", int(got));
        return nullptr;
    }
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
        log("JniHelper: the thread could not be attached to the VM");
        return nullptr;
    }
    // Detached again when the thread ends, so the VM does not wait for it at exit.
    pthread_once(&g_keyOnce, makeThreadKey);
    // The non-null value is what makes pthread call detachThread when this thread ends.
    pthread_setspecific(g_threadKey, env);
    return env;
}

bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature) {
    std::string missing;
    if (getStaticMethodInfo(info, className, methodName, signature, &missing)) return true;
    if (!missing.empty()) log("JniHelper: %s", missing.c_str());
    return false;
}

bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature, std::string* missing) {
    // Reset first, so a failed look-up never leaves the class or method of an earlier call in
    // info.
    info = JniMethodInfo();
    JNIEnv* env = getEnv();
    if (!env) {
        // Without a VM there is nobody to call; getEnv logged what went wrong, if anything.
        if (missing) missing->clear();
        return false;
    }
    jclass cls = findClass(env, className);
    if (!cls) {
        if (missing) *missing = std::string("class ") + className + " not found";
        return false;
    }
    jmethodID method = env->GetStaticMethodID(cls, methodName, signature);
    if (!method) {
        // The failed look-up left a NoSuchMethodError behind; no JNI call may follow it.
        env->ExceptionClear();
        env->DeleteLocalRef(cls);
        if (missing) *missing = std::string("static method ") + className + "." + methodName + signature + " not found";
        return false;
    }
    // Filled together at the very end: a caller sees either a complete result or the empty one
    // from the reset.
    info.env = env;
    info.classID = cls;
    info.methodID = method;
    return true;
}

bool JniHelper::clearException(JNIEnv* env, const char* where) {
    if (!env || !env->ExceptionCheck()) return false;
    // The throwable has to be fetched before ExceptionClear, which forgets it, and cleared before
    // FindClass and the calls after it.
    jthrowable thrown = env->ExceptionOccurred();
    env->ExceptionClear();
    std::string text = "(no description)";
    if (thrown) {
        jclass objectClass = env->FindClass("java/lang/Object");
        // The method ID comes from Object, but the call is virtual, so an override in the thrown
        // class supplies the text.
        jmethodID toString = objectClass ? env->GetMethodID(objectClass, "toString", "()Ljava/lang/String;") : nullptr;
        jstring description = toString ? static_cast<jstring>(env->CallObjectMethod(thrown, toString)) : nullptr;
        // A failed look-up or a toString that throws raises a second exception; it is dropped and
        // the placeholder text stays.
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
        } else if (description) {
            getString(env, description, &text);
        }
        if (description) env->DeleteLocalRef(description);
        if (objectClass) env->DeleteLocalRef(objectClass);
        env->DeleteLocalRef(thrown);
    }
    log("JNI: %s: Java exception cleared: %s", where ? where : "?", text.c_str());
    return true;
}

// NewStringUTF expects modified UTF-8, which codes U+0000 and characters above U+FFFF differently,
// so the text goes over as UTF-16 with an explicit length.
jstring JniHelper::newString(JNIEnv* env, const std::string& utf8) {
    const std::u16string text = utf8ToUtf16(utf8);
    jstring s = env->NewString(reinterpret_cast<const jchar*>(text.data()), jsize(text.size()));
    if (!s) clearException(env, "JniHelper::newString");
    return s;
}

bool JniHelper::getString(JNIEnv* env, jstring text, std::string* out) {
    if (!text) return false;
    // GetStringChars does not promise a terminating zero, so the length is asked for separately.
    const jsize length = env->GetStringLength(text);
    const jchar* chars = env->GetStringChars(text, nullptr);
    if (!chars) {
        clearException(env, "JniHelper::getString");
        return false;
    }
    // out may be null; the result then only tells whether the text could be read.
    if (out) *out = utf16ToUtf8(reinterpret_cast<const char16_t*>(chars), size_t(length));
    env->ReleaseStringChars(text, chars);
    return true;
}

std::u16string JniHelper::utf8ToUtf16(const std::string& utf8) {
    std::u16string out;
    // Enough for any input: one byte yields at most one unit, and a four-byte sequence yields two.
    out.reserve(utf8.size());
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        // Preset for a bad lead byte: one replacement, one byte skipped, so the loop always moves
        // on.
        char32_t c = 0xFFFD;
        size_t len = 1;
        if (b < 0x80) {
            c = b;
        } else if (b >= 0xC2 && b < 0xF5) {
            // Leads 0xC0 and 0xC1 could only start overlong forms, and 0xF5 and above would pass
            // U+10FFFF, so neither gets here.
            const size_t need = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
            char32_t v = b & (need == 2 ? 0x1F : need == 3 ? 0x0F : 0x07);
            size_t k = 1;
            // Stops at the end of the text or at the first byte that is no continuation, leaving
            // that byte for the next pass: E2 82 41 gives U+FFFD, then "A".
            for (; k < need && i + k < n && (p[i + k] & 0xC0) == 0x80; ++k) v = (v << 6) | (p[i + k] & 0x3F);
            if (k == need) {
                // Two-byte forms need no test, as the lowest lead, 0xC2, already starts at U+0080.
                // E0 80 80 yields 0, below 0x800, and becomes one U+FFFD for all three bytes.
                const bool overlong = (need == 3 && v < 0x800) || (need == 4 && v < 0x10000);
                const bool surrogate = v >= 0xD800 && v <= 0xDFFF;
                if (!overlong && !surrogate && v <= 0x10FFFF) c = v;
                len = need;
            } else {
                len = k;  // a cut sequence: one replacement for what was read
            }
        }
        i += len;
        if (c >= 0x10000) {
            // U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give 0xD83D and the lower ten,
            // 0x200, give 0xDE00.
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out += char16_t(c);
        }
    }
    return out;
}

std::string JniHelper::utf16ToUtf8(const char16_t* text, size_t length) {
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        char32_t c = text[i];
        // The test of i + 1 keeps the look ahead inside the text when a high surrogate comes last.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // Only the lone surrogate is replaced; the unit after it is read on the next pass.
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    return out;
}

}  // namespace kit
