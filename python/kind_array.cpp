// Reads the kinds of options an array of text names, element by element,
// remembering the last few distinct texts so that a column of few kinds is
// read at the speed of a look-up.
#include "python/kind_array.h"

#include <pybind11/pybind11.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/option_kind.h"
#include "python/array_layout.h"
#include "python/strided_arrays.h"

namespace py = pybind11;

namespace tavrix::python {

namespace {

// The module's flag for a kind: true for a call.
std::optional<bool> IsCall(std::optional<OptionKind> kind)
{
    if (!kind)
        return std::nullopt;
    return *kind == OptionKind::call;
}

// The kind an element of NumPy's fixed-width text names: `units` code units
// of `unitSize` bytes (4 for unicode, 1 for bytes), padded with NULs at the
// end.
std::optional<bool> KindOfFixedText(const std::byte* item, std::size_t units, std::size_t unitSize)
{
    const auto unit = [&](std::size_t i) -> char32_t {
        if (unitSize == 1)
            return static_cast<unsigned char>(item[i]);
        char32_t codePoint;
        std::memcpy(&codePoint, item + i * unitSize, sizeof codePoint);
        return codePoint;
    };
    std::size_t length = units;
    while (length > 0 && unit(length - 1) == 0)
        --length;
    std::array<char32_t, 4> letters{};
    if (length > letters.size())
        return std::nullopt;
    for (std::size_t i = 0; i < length; ++i)
        letters[i] = unit(i);
    return IsCall(OptionKindNamed(letters.data(), length));
}

// The last few distinct elements read and the kinds they name. A column of
// kinds holds few distinct texts, and pandas even shares one object among
// equal texts, so most elements are one of these. An element is known by
// its object or, for NumPy's own text, by its bytes.
template <class Key>
class RecentKinds {
public:
    template <class Probe>
    const bool* Find(const Probe& key) const
    {
        for (std::size_t i = 0; i < kCount; ++i) {
            if (keys_[i] == key)
                return &kinds_[i];
        }
        return nullptr;
    }

    template <class Probe>
    void Add(const Probe& key, bool isCall)
    {
        keys_[next_] = Key(key);
        kinds_[next_] = isCall;
        next_ = (next_ + 1) % kCount;
    }

private:
    static constexpr std::size_t kCount = 4;
    std::array<Key, kCount> keys_{};
    std::array<bool, kCount> kinds_{};
    std::size_t next_ = 0;
};

}  // namespace

std::tuple<py::array_t<bool, 0>, std::ptrdiff_t, bool> ReadKinds(const py::array& kinds)
{
    const char type = kinds.dtype().kind();
    if (type != 'U' && type != 'S' && type != 'O')
        throw py::type_error("kinds must be an array of text");
    const StridedArrays<1> arrays = LayoutOf(kinds);
    const auto itemSize = static_cast<std::size_t>(kinds.itemsize());
    py::array_t<bool, 0> flags(std::vector<py::ssize_t>(arrays.shape.begin(), arrays.shape.end()));
    bool* isCall = flags.mutable_data();
    std::ptrdiff_t bad = -1;
    bool text = true;
    if (type == 'O') {
        RecentKinds<PyObject*> recent;
        ForEachElement(arrays, 0, arrays.Size(), [&](std::size_t i, const StridedCursor<1>& at) {
            PyObject* item = at.Read<PyObject*>(0);
            if (bad >= 0)
                return;
            if (const bool* known = recent.Find(item)) {
                isCall[i] = *known;
                return;
            }
            // Bytes as NumPy's own bytes arrays are read: a column of them
            // is as much text as a column of str.
            text = PyUnicode_Check(item) || PyBytes_Check(item);
            std::optional<bool> kind;
            if (PyUnicode_Check(item)) {
                Py_ssize_t length = 0;
                const char* utf8 = PyUnicode_AsUTF8AndSize(item, &length);
                if (utf8 == nullptr)
                    throw py::error_already_set();
                kind = IsCall(OptionKindNamed(std::string_view(utf8, static_cast<std::size_t>(length))));
            } else if (text) {
                kind = IsCall(OptionKindNamed(
                    std::string_view(PyBytes_AS_STRING(item), static_cast<std::size_t>(PyBytes_GET_SIZE(item)))));
            }
            if (!kind) {
                bad = static_cast<std::ptrdiff_t>(i);
                return;
            }
            isCall[i] = *kind;
            recent.Add(item, *kind);
        });
    } else {
        RecentKinds<std::string> recent;
        ForEachElement(arrays, 0, arrays.Size(), [&](std::size_t i, const StridedCursor<1>& at) {
            const std::string_view bytes(reinterpret_cast<const char*>(at.At(0)), itemSize);
            if (bad >= 0)
                return;
            if (const bool* known = recent.Find(bytes)) {
                isCall[i] = *known;
                return;
            }
            const std::optional<bool> kind =
                KindOfFixedText(at.At(0), type == 'U' ? itemSize / 4 : itemSize, type == 'U' ? 4 : 1);
            if (!kind) {
                bad = static_cast<std::ptrdiff_t>(i);
                return;
            }
            isCall[i] = *kind;
            recent.Add(bytes, *kind);
        });
    }
    return {flags, bad, text};
}

}  // namespace tavrix::python
