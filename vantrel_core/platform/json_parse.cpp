#include "vantrel_core/platform/json_parse.h"

#include <utility>
#include <vector>

namespace json {

namespace {

// Collects each object's members and each array's elements on a stack and makes
// the JSON value at their end: an object is given room for all its members up
// front, so none is copied as it grows (its entries have const keys, so growing
// it copies them, values and all).
class DocumentBuilder {
public:
    bool null() { return put(Json(nullptr)); }
    bool boolean(bool value) { return put(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return put(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return put(Json(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return put(Json(value)); }
    bool string(Json::string_t& value) { return put(Json(std::move(value))); }
    bool binary(Json::binary_t& value) { return put(Json::binary(std::move(value))); }

    bool start_object(std::size_t)
    {
        frames.push_back(Frame{true, {}, {}, {}});
        return true;
    }
    bool key(Json::string_t& name)
    {
        frames.back().key = std::move(name);
        return true;
    }
    bool end_object()
    {
        Frame frame = std::move(frames.back());
        frames.pop_back();
        Json object(Json::value_t::object);
        auto& members = object.get_ref<Json::object_t&>();
        members.reserve(frame.members.size());
        for (auto& [name, value] : frame.members) {
            // A repeated key keeps its first place and takes the last value.
            auto found = members.find(name);
            if (found != members.end())
                found->second = std::move(value);
            else
                members.Container::emplace_back(std::move(name), std::move(value));
        }
        return put(std::move(object));
    }

    bool start_array(std::size_t)
    {
        frames.push_back(Frame{false, {}, {}, {}});
        return true;
    }
    bool end_array()
    {
        Frame frame = std::move(frames.back());
        frames.pop_back();
        Json array(Json::value_t::array);
        array.get_ref<Json::array_t&>() = std::move(frame.elements);
        return put(std::move(array));
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&)
    {
        return false;
    }

    Json take() { return std::move(root); }

private:
    struct Frame {
        bool object = false;
        std::vector<std::pair<std::string, Json>> members;
        Json::array_t elements;
        std::string key;
    };

    bool put(Json&& value)
    {
        if (frames.empty()) {
            root = std::move(value);
            return true;
        }
        Frame& frame = frames.back();
        if (frame.object)
            frame.members.emplace_back(std::move(frame.key), std::move(value));
        else
            frame.elements.push_back(std::move(value));
        return true;
    }

    std::vector<Frame> frames;
    Json root;
};

} // namespace

Json parseOrDiscarded(std::string&& text)
{
    DocumentBuilder builder;
    if (!Json::sax_parse(text, &builder))
        return Json(Json::value_t::discarded);
    return builder.take();
}

} // namespace json
