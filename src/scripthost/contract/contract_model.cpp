#include "scripthost/contract/contract_model.h"

#include "engine/reflect.h"
#include "scripthost/contract/csharp_names.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <tuple>

namespace garrison {

namespace {

const char* WhatName(MemberSlot::What what) {
    switch (what) {
    case MemberSlot::What::FieldGet:
        return "get";
    case MemberSlot::What::FieldSet:
        return "set";
    case MemberSlot::What::Method:
        return "method";
    case MemberSlot::What::Constructor:
        return "constructor";
    case MemberSlot::What::Extra:
        return "extra";
    }
    return "?";
}

const char* FormName(ContractType::Form form) {
    switch (form) {
    case ContractType::Form::Class:
        return "class";
    case ContractType::Form::Struct:
        return "struct";
    case ContractType::Form::Enum:
        return "enum";
    case ContractType::Form::Interface:
        return "interface";
    }
    return "?";
}

bool IsIdentifier(std::string_view name) {
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// The carrier of a by-name hand-written parameter ("System.Int32", "System.Type", "Vector3").
std::optional<Carrier> CarrierOfName(std::string_view name) {
    static const std::set<std::string_view> kWords = {"System.Boolean", "System.SByte",  "System.Byte",
                                                      "System.Int16",   "System.UInt16", "System.Int32",
                                                      "System.UInt32",  "System.Int64",  "System.UInt64"};
    if (name == "System.Void") return std::nullopt;
    if (kWords.contains(name)) return Carrier::Word;
    if (name == "System.Single" || name == "System.Double") return Carrier::Ref;
    if (const TypeInfo* t = TypeInfo::Find(name); t != nullptr && t->FullName() == name) return CarrierOf(*t);
    return Carrier::Obj;
}

struct Pending {
    MemberSlot slot;
    std::string key; // canonical order within the owner
};

class Builder {
public:
    Builder(std::vector<const TypeInfo*> types, std::span<const ManagedExtra> extras) : extras_(extras) {
        std::sort(types.begin(), types.end(),
                  [](const TypeInfo* a, const TypeInfo* b) { return a->FullName() < b->FullName(); });
        types.erase(std::unique(types.begin(), types.end()), types.end());
        for (const TypeInfo* t : types)
            if (t->registered && (t->kind == Kind::Object || t->kind == Kind::Record || t->kind == Kind::Struct ||
                                  t->kind == Kind::Enum))
                types_.push_back(t);
    }

    ContractModel::Parts Build() {
        ContractModel::Parts parts;
        for (const TypeInfo* t : types_)
            parts.types.push_back(DescribeType(*t));
        std::vector<std::vector<Pending>> members(types_.size());
        for (size_t i = 0; i < types_.size(); ++i)
            AddMembers(parts.types[i], members[i]);
        for (const ManagedExtra& extra : extras_)
            AddExtra(extra, parts.types, members);
        uint32_t next = 0;
        for (size_t i = 0; i < types_.size(); ++i) {
            std::stable_sort(members[i].begin(), members[i].end(),
                             [](const Pending& a, const Pending& b) { return a.key < b.key; });
            for (Pending& p : members[i]) {
                p.slot.id = next++;
                parts.types[i].slots.push_back(p.slot.id);
                parts.slots.push_back(std::move(p.slot));
            }
        }
        UnifyFamilies(parts);
        std::sort(errors_.begin(), errors_.end(), [](const BindError& a, const BindError& b) {
            return std::tie(a.member, a.reason) < std::tie(b.member, b.reason);
        });
        parts.errors = std::move(errors_);
        return parts;
    }

private:
    void Fail(std::string member, std::string reason) { errors_.push_back({std::move(member), std::move(reason)}); }

    ContractType DescribeType(const TypeInfo& t) {
        ContractType ct;
        ct.type = &t;
        CSharpPlace place = CSharpNames::PlaceOf(t);
        ct.nameSpace = place.nameSpace;
        ct.name = place.name;
        ct.fullName = place.fullName;
        ct.outer = place.outer;
        ct.genericBase = place.genericBase;
        ct.genericArgument = place.genericArgument;
        if (!place.error.empty()) Fail(t.FullName(), place.error);
        if (place.outer != nullptr) {
            if (place.outer->kind == Kind::Enum) Fail(t.FullName(), "it would be nested in an enumeration");
            if (CSharpNames::PlaceOf(*place.outer).name == place.name)
                Fail(t.FullName(), "a nested type cannot be named like the type that encloses it");
        }
        switch (t.kind) {
        case Kind::Enum:
            ct.form = ContractType::Form::Enum;
            break;
        case Kind::Struct:
            ct.form = ContractType::Form::Struct;
            ct.blittable = IsBlittable(t);
            if (t.base != nullptr) Fail(t.FullName(), "a value type cannot have a base");
            break;
        default:
            ct.form = t.isInterface ? ContractType::Form::Interface : ContractType::Form::Class;
            if (t.base != nullptr) {
                if (t.base->isInterface)
                    Fail(t.FullName(),
                         "its base " + t.base->FullName() + " is an interface, which only managed classes implement");
                else if (!t.base->registered)
                    Fail(t.FullName(), "its base " + CSharpNames::DisplayName(*t.base) + " is not reflected");
                else
                    ct.base = t.base;
            } else if (t.kind == Kind::Object && t.FullName() != "Object") {
                Fail(t.FullName(), "an engine object type must reflect its base");
            }
            if (t.isInterface && !t.fields.empty()) Fail(t.FullName(), "an interface cannot have fields");
            break;
        }
        return ct;
    }

    // The types a member's C# form spells: the field's, or the parameters' then the result's.
    static std::vector<const TypeInfo*> MemberTypes(const MemberSlot& slot) {
        std::vector<const TypeInfo*> types;
        if (slot.field != nullptr) types.push_back(slot.field->type);
        if (slot.method != nullptr) {
            for (const ParamInfo& p : slot.method->params)
                types.push_back(p.type);
            if (slot.method->result != nullptr && !slot.method->isConstructor) types.push_back(slot.method->result);
        }
        return types;
    }

    // Whether member `b` of the instantiation with argument `argB` is member `a` of the one with `argA`, and if
    // so the generic spelling of its types.
    static std::optional<std::vector<std::string>>
    SameMember(const MemberSlot& a, const TypeInfo& argA, const MemberSlot& b, const TypeInfo& argB, bool* mentionsT) {
        if (a.name != b.name || a.what != b.what || a.isStatic != b.isStatic) return std::nullopt;
        if ((a.method == nullptr) != (b.method == nullptr)) return std::nullopt;
        if (a.method != nullptr && a.method->params.size() != b.method->params.size()) return std::nullopt;
        std::vector<const TypeInfo*> ta = MemberTypes(a), tb = MemberTypes(b);
        if (ta.size() != tb.size()) return std::nullopt;
        std::vector<std::string> texts;
        for (size_t i = 0; i < ta.size(); ++i) {
            if (a.method && i < a.method->params.size() && a.method->params[i].byRef != b.method->params[i].byRef)
                return std::nullopt;
            std::optional<std::string> text = CSharpNames::Unify(*ta[i], argA, *tb[i], argB, mentionsT);
            if (!text) return std::nullopt;
            texts.push_back(std::move(*text));
        }
        return texts;
    }

    // Every instantiation of a generic family must have the same members, so that one generic class serves
    // them all. The positions that are each instantiation's own argument become T, and the members that have
    // any go through CallBoxed, so that every instantiation has one shape.
    void UnifyFamilies(ContractModel::Parts& parts) {
        std::map<std::string, std::vector<size_t>> families;
        for (size_t i = 0; i < parts.types.size(); ++i)
            if (parts.types[i].genericArgument != nullptr)
                families[parts.types[i].nameSpace + "." + parts.types[i].genericBase].push_back(i);
        for (const auto& [name, members] : families) {
            const ContractType& first = parts.types[members[0]];
            // The spelling is read against a second instantiation when there is one; with a single one, every
            // position that is its argument is taken as T.
            const ContractType& second = parts.types[members.size() > 1 ? members[1] : members[0]];
            std::vector<std::optional<std::vector<std::string>>> texts;
            std::vector<bool> generic;
            for (uint32_t id : first.slots) {
                bool mentionsT = false;
                std::optional<std::vector<std::string>> spelled;
                for (uint32_t other : second.slots) {
                    mentionsT = false;
                    spelled = SameMember(parts.slots[id], *first.genericArgument, parts.slots[other],
                                         *second.genericArgument, &mentionsT);
                    if (spelled) break;
                }
                texts.push_back(std::move(spelled));
                generic.push_back(mentionsT);
            }
            for (size_t member : members) {
                const ContractType& ct = parts.types[member];
                std::vector<bool> present(first.slots.size(), false);
                if (member == members[0]) {
                    // The first instantiation's members were spelled against the second one above.
                    for (size_t k = 0; k < first.slots.size(); ++k) {
                        MemberSlot& slot = parts.slots[first.slots[k]];
                        if (!texts[k]) {
                            Fail(ct.type->FullName() + "." + slot.name,
                                 "the generic family has no such member in " + second.type->FullName());
                            continue;
                        }
                        slot.familyEntry = static_cast<int>(k);
                        slot.genericTypes = *texts[k];
                        if (generic[k]) slot.shape.boxed = true;
                    }
                    continue;
                }
                for (uint32_t id : ct.slots) {
                    MemberSlot& slot = parts.slots[id];
                    for (size_t k = 0; k < first.slots.size() && slot.familyEntry < 0; ++k) {
                        if (!texts[k] || present[k]) continue;
                        bool mentionsT = false;
                        auto spelled = SameMember(parts.slots[first.slots[k]], *first.genericArgument, slot,
                                                  *ct.genericArgument, &mentionsT);
                        if (spelled && *spelled == *texts[k]) {
                            present[k] = true;
                            slot.familyEntry = static_cast<int>(k);
                            slot.genericTypes = *texts[k];
                            if (generic[k]) slot.shape.boxed = true;
                        }
                    }
                    if (slot.familyEntry < 0)
                        Fail(ct.type->FullName() + "." + slot.name,
                             "the generic family has no such member in " + first.type->FullName());
                }
                for (size_t k = 0; k < first.slots.size(); ++k)
                    if (texts[k] && !present[k])
                        Fail(first.type->FullName() + "." + parts.slots[first.slots[k]].name,
                             "the generic family has no such member in " + ct.type->FullName());
            }
        }
    }

    // A value type's instance member takes its receiver as the first argument.
    void SetReceiver(MemberSlot& slot, const ContractType& ct) {
        if (slot.isStatic || ct.form != ContractType::Form::Struct) {
            slot.shape.hasSelf = !slot.isStatic;
            return;
        }
        slot.receiverAsArgument = true;
        slot.shape.hasSelf = false;
        Carrier receiver = ct.blittable ? Carrier::Ref : Carrier::Obj;
        slot.shape.args.insert(slot.shape.args.begin(), receiver);
        // A boxed receiver would lose what the member changes in it, so it goes through the boxed call, which
        // writes it back.
        if (receiver == Carrier::Obj) slot.shape.boxed = true;
    }

    static std::string Key(const MemberSlot& slot) {
        std::string key = slot.name + '\x1f' + std::to_string(static_cast<int>(slot.what)) + '\x1f' +
                          std::to_string(slot.genericArity) + '\x1f';
        for (const std::string& p : slot.parameterTypeNames)
            key += p + ',';
        return key;
    }

    void AddMembers(const ContractType& ct, std::vector<Pending>& out) {
        const TypeInfo& t = *ct.type;
        if (ct.form == ContractType::Form::Enum) return;
        const std::string owner = t.FullName();
        std::set<std::string> propertyNames;
        std::set<std::string> methodNames;
        std::set<std::string> signatures;
        auto checkName = [&](const std::string& member, const std::string& name) {
            if (!IsIdentifier(name)) {
                Fail(member, "its name is not a C# name");
                return false;
            }
            if (name == ct.name) {
                Fail(member, "a member cannot be named like its class");
                return false;
            }
            return true;
        };

        for (const FieldInfo& f : t.fields) {
            const std::string member = owner + "." + f.name;
            if (!checkName(member, f.name)) continue;
            if (!propertyNames.insert(f.name).second) {
                Fail(member, "two fields or properties have this name");
                continue;
            }
            std::string why;
            if (CSharpNames::TypeText(*f.type, &why).empty()) {
                Fail(member, std::string(f.isProperty ? "the property" : "the field") + " has type " +
                                 CSharpNames::DisplayName(*f.type) + ", " + why);
                continue;
            }
            if (ct.form == ContractType::Form::Struct && !f.isStatic && f.offset >= 0) continue; // plain C# field
            if (ct.form == ContractType::Form::Interface) continue;

            MemberSlot get;
            get.owner = &t;
            get.what = MemberSlot::What::FieldGet;
            get.field = &f;
            get.name = CSharpNames::Escape(f.name);
            get.isStatic = f.isStatic;
            get.shape.result = CarrierOf(*f.type);
            SetReceiver(get, ct);
            out.push_back({get, Key(get)});
            if (f.setter != nullptr && !f.readOnly) {
                MemberSlot set = get;
                set.what = MemberSlot::What::FieldSet;
                set.parameterTypeNames = {CSharpNames::ParameterTypeName(*f.type)};
                set.shape = Shape{};
                set.shape.args = {*CarrierOf(*f.type)};
                SetReceiver(set, ct);
                out.push_back({set, Key(set)});
            }
        }

        bool hasDefaultConstructor = false;
        for (const MethodInfo& m : t.methods) {
            const std::string member = owner + "." + (m.isConstructor ? std::string("ctor") : m.name);
            if (!m.isConstructor && !checkName(member, m.name)) continue;
            if (m.isConstructor && (t.kind != Kind::Record || t.abstract)) {
                Fail(member, "only a record that is not abstract can have a constructor");
                continue;
            }
            std::string parameters;
            bool ok = true;
            bool byRef = false;
            MemberSlot slot;
            for (size_t i = 0; i < m.params.size() && ok; ++i) {
                const ParamInfo& p = m.params[i];
                std::string why;
                std::string text = CSharpNames::TypeText(*p.type, &why);
                if (text.empty()) {
                    Fail(member, "parameter " + std::to_string(i + 1) + " has type " +
                                     CSharpNames::DisplayName(*p.type) + ", " + why);
                    ok = false;
                }
                parameters += (i ? ", " : "") + std::string(p.byRef ? "ref " : "") + text;
                byRef = byRef || p.byRef;
                slot.parameterTypeNames.push_back(CSharpNames::ParameterTypeName(*p.type));
                if (CarrierOf(*p.type)) slot.shape.args.push_back(*CarrierOf(*p.type));
            }
            if (!ok) continue;
            if (m.result != nullptr && !m.isConstructor) {
                std::string why;
                if (CSharpNames::TypeText(*m.result, &why).empty()) {
                    Fail(member, "the result has type " + CSharpNames::DisplayName(*m.result) + ", " + why);
                    continue;
                }
            }
            if (!signatures.insert((m.isConstructor ? std::string(".ctor") : m.name) + "(" + parameters + ")").second) {
                Fail(member, "another overload has the same C# parameters (" + parameters + ")");
                continue;
            }
            if (ct.form == ContractType::Form::Interface) {
                if (m.isStatic) Fail(member, "an interface cannot have static methods");
                methodNames.insert(m.name);
                continue;
            }
            slot.owner = &t;
            slot.method = &m;
            slot.what = m.isConstructor ? MemberSlot::What::Constructor : MemberSlot::What::Method;
            slot.name = m.isConstructor ? ".ctor" : CSharpNames::Escape(m.name);
            slot.isStatic = m.isStatic && !m.isConstructor;
            if (!m.isConstructor && m.result != nullptr) slot.shape.result = CarrierOf(*m.result);
            SetReceiver(slot, ct);
            if (m.isConstructor) slot.shape.hasSelf = true;
            if (slot.shape.args.size() > kMaxShapeArgs || byRef) slot.shape.boxed = true;
            if (m.isConstructor && m.params.empty()) hasDefaultConstructor = true;
            if (!m.isConstructor) methodNames.insert(m.name);
            out.push_back({slot, Key(slot)});
        }
        for (const std::string& name : methodNames)
            if (propertyNames.contains(name))
                Fail(owner + "." + name, "a field or property and a method share the name");

        if (t.kind == Kind::Record && t.createRecord != nullptr && !t.abstract && !hasDefaultConstructor &&
            ct.form == ContractType::Form::Class) {
            MemberSlot slot;
            slot.owner = &t;
            slot.what = MemberSlot::What::Constructor;
            slot.name = ".ctor";
            slot.shape.hasSelf = true;
            out.push_back({slot, Key(slot)});
        }
    }

    void AddExtra(const ManagedExtra& extra, const std::vector<ContractType>& types,
                  std::vector<std::vector<Pending>>& members) {
        const std::string member = std::string(extra.owner) + "." + extra.name;
        const TypeInfo* owner = TypeInfo::Find(extra.owner);
        auto it = std::find_if(types.begin(), types.end(),
                               [&](const ContractType& ct) { return owner != nullptr && ct.type == owner; });
        if (it == types.end() || owner->FullName() != extra.owner) {
            Fail(member, "its owner is not a reflected type of the contract");
            return;
        }
        if (!IsIdentifier(extra.slotConstant)) {
            Fail(member, "its slot constant is not a C# name");
            return;
        }
        MemberSlot slot;
        slot.owner = owner;
        slot.what = MemberSlot::What::Extra;
        slot.extra = &extra;
        slot.name = extra.name;
        slot.genericArity = extra.genericArity;
        slot.isStatic = extra.isStatic;
        slot.shape.hasSelf = !extra.isStatic;
        slot.shape.result = CarrierOfName(extra.resultType);
        for (const char* p : extra.parameterTypes) {
            slot.parameterTypeNames.emplace_back(p);
            if (auto c = CarrierOfName(p)) slot.shape.args.push_back(*c);
        }
        if (slot.shape.args.size() > kMaxShapeArgs) slot.shape.boxed = true;
        std::string key = Key(slot) + (slot.isStatic ? "static" : "");
        auto& list = members[static_cast<size_t>(it - types.begin())];
        for (const Pending& p : list)
            if (p.key == key) {
                Fail(member, "two hand-written rows describe the same method");
                return;
            }
        list.push_back({slot, key});
    }

    std::vector<const TypeInfo*> types_;
    std::span<const ManagedExtra> extras_;
    std::vector<BindError> errors_;
};

std::string ResultName(const MemberSlot& slot) {
    switch (slot.what) {
    case MemberSlot::What::FieldGet:
        return CSharpNames::ParameterTypeName(*slot.field->type);
    case MemberSlot::What::FieldSet:
        return "System.Void";
    case MemberSlot::What::Constructor:
        return slot.owner->FullName();
    case MemberSlot::What::Method:
        return slot.method->result ? CSharpNames::ParameterTypeName(*slot.method->result) : "System.Void";
    case MemberSlot::What::Extra:
        return slot.extra->resultType;
    }
    return "";
}

} // namespace

ContractModel ContractModel::FromReflection(std::span<const ManagedExtra> extras) {
    std::vector<const TypeInfo*> all = TypeInfo::All();
    return FromTypes(all, extras);
}

ContractModel ContractModel::FromTypes(std::span<const TypeInfo* const> types, std::span<const ManagedExtra> extras) {
    Parts parts = Builder(std::vector<const TypeInfo*>(types.begin(), types.end()), extras).Build();
    ContractModel model;
    model.types_ = std::move(parts.types);
    model.slots_ = std::move(parts.slots);
    model.errors_ = std::move(parts.errors);
    for (size_t i = 0; i < model.types_.size(); ++i) {
        model.byType_.emplace(model.types_[i].type, i);
        model.byName_.emplace(model.types_[i].fullName, i);
    }
    return model;
}

const ContractType* ContractModel::TypeOf(const TypeInfo& type) const {
    auto it = byType_.find(&type);
    return it == byType_.end() ? nullptr : &types_[it->second];
}

const ContractType* ContractModel::FindType(std::string_view fullName) const {
    auto it = byName_.find(fullName);
    return it == byName_.end() ? nullptr : &types_[it->second];
}

const MemberSlot* ContractModel::FindExtra(std::string_view owner, std::string_view name, int genericArity,
                                           std::span<const std::string> parameterTypeNames) const {
    for (const MemberSlot& slot : slots_)
        if (slot.what == MemberSlot::What::Extra && slot.extra->owner == owner && slot.name == name &&
            slot.genericArity == genericArity &&
            std::equal(slot.parameterTypeNames.begin(), slot.parameterTypeNames.end(), parameterTypeNames.begin(),
                       parameterTypeNames.end()))
            return &slot;
    return nullptr;
}

std::string ContractModel::Describe() const {
    std::string text;
    auto typeName = [this](const TypeInfo* t) -> std::string {
        if (t == nullptr) return "-";
        const ContractType* ct = TypeOf(*t);
        return ct ? ct->fullName : t->FullName();
    };
    for (const ContractType& ct : types_) {
        const TypeInfo& t = *ct.type;
        text += "type " + ct.fullName + " " + FormName(ct.form) + " base=" + typeName(ct.base) +
                " outer=" + typeName(ct.outer) + " size=" + std::to_string(t.size);
        if (ct.blittable) text += " blittable";
        if (t.abstract) text += " abstract";
        for (const EnumConstant& c : t.constants)
            text += " " + c.name + "=" + std::to_string(c.value);
        if (ct.form == ContractType::Form::Struct)
            for (const FieldInfo& f : t.fields)
                if (!f.isStatic && f.offset >= 0)
                    text +=
                        " " + f.name + ":" + CSharpNames::ParameterTypeName(*f.type) + "@" + std::to_string(f.offset);
        if (ct.form == ContractType::Form::Interface)
            for (const MethodInfo& m : t.methods) {
                text += " " + m.name + "(";
                for (const ParamInfo& p : m.params)
                    text += CSharpNames::ParameterTypeName(*p.type) + ",";
                text += ")";
            }
        text += "\n";
    }
    for (const MemberSlot& slot : slots_) {
        text += "slot " + std::to_string(slot.id) + " " + typeName(slot.owner) + "." + slot.name + " " +
                WhatName(slot.what) + (slot.isStatic ? " static" : "") + " arity=" + std::to_string(slot.genericArity) +
                " (";
        for (size_t i = 0; i < slot.parameterTypeNames.size(); ++i) {
            bool byRef = slot.method != nullptr && slot.method->params[i].byRef;
            bool out = slot.method != nullptr && slot.method->params[i].out;
            text += (i ? "," : "") + std::string(out ? "out " : byRef ? "ref " : "") + slot.parameterTypeNames[i];
        }
        text += ") -> " + ResultName(slot) + " " + InternalCallName(slot.shape);
        if (slot.extra != nullptr) text += std::string(" ") + slot.extra->slotConstant;
        text += "\n";
    }
    return text;
}

uint64_t ContractModel::Hash() const {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : Describe()) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

std::array<uint16_t, 4> ContractModel::VersionStamp() const {
    const uint64_t h = Hash();
    auto piece = [h](int shift) { return static_cast<uint16_t>(((h >> shift) & 0xffff) % 65535); };
    return {1, piece(0), piece(16), piece(32)};
}

std::string ContractModel::StampText(const std::array<uint16_t, 4>& stamp) {
    return std::to_string(stamp[0]) + "." + std::to_string(stamp[1]) + "." + std::to_string(stamp[2]) + "." +
           std::to_string(stamp[3]);
}

} // namespace garrison
