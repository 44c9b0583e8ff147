#pragma once
// One reference on a picture that the framework shares by name (a_GetBitmap3): taken when the
// handle is made, given back (a_UnregisterBitmap3) when it is reset or destroyed. A copy takes a
// reference of its own.

#include <string>

class KeloBitmap;

class CSharedBitmap {
public:
    CSharedBitmap() = default;
    // The picture of that name; an empty handle when the framework has no such picture.
    explicit CSharedBitmap(const std::string& name);
    CSharedBitmap(const CSharedBitmap& other);
    CSharedBitmap(CSharedBitmap&& other) noexcept;
    CSharedBitmap& operator=(CSharedBitmap other) noexcept;
    ~CSharedBitmap();

    void Reset();
    const std::string& Name() const { return m_name; }
    const KeloBitmap* Picture() const { return m_picture; }
    explicit operator bool() const { return m_picture != nullptr; }

private:
    std::string m_name;
    KeloBitmap* m_picture = nullptr;
};
