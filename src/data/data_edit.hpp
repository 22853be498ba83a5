// Copying, renaming, deleting and reordering groups and traces, and temporary names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/type_data.hpp"

namespace mv::data {

// New group GROUP_NEW (replacing one of that name) with independent copies of all traces,
// or only of the listed ones. False (warning) when GROUP is missing.
bool Group_Copy(Type_Data& Data, std::string_view GROUP, std::string_view GROUP_NEW, const Names& only_TRACES = {});
// Deep copy of a group into another data set, under the same name or GROUP_TO.
bool Datas_Copy_Group(const Type_Data& DataFrom, std::string_view GROUP_FROM, Type_Data& DataTo,
                      std::string_view GROUP_TO = {});
bool Datas_Copy_Group(const Type_Data& DataFrom, const Names& GROUPS_FROM, Type_Data& DataTo,
                      const Names& GROUPS_TO = {});

// Independent copy of a trace under TRACE_NEW in GROUP_NEW (default: the same group).
// With override an existing destination trace is replaced, otherwise kept (console line).
bool Trace_Copy(Type_Data& Data, std::string_view GROUP, std::string_view TRACE, std::string_view TRACE_NEW,
                std::string_view GROUP_NEW = {}, bool override_ = true);
bool Trace_Copy(Type_Data& Data, std::string_view GROUP, const Names& TRACES, const Names& TRACES_NEW,
                std::string_view GROUP_NEW = {}, bool override_ = true);

// Moves a group to a new name: to the end, or into the place of the group it replaces.
bool Group_Rename(Type_Data& Data, std::string_view GROUP_FROM, std::string_view GROUP_TO, bool override_ = false);
// Moves a trace to a new name, replacing a trace of that name (placement as for groups).
bool Trace_Rename(Type_Data& Data, std::string_view GROUP, std::string_view TRACE, std::string_view TRACE_NEW);
bool Trace_Rename(Type_Data& Data, std::string_view GROUP, const Names& TRACES, const Names& TRACES_NEW);
// Exchanges the samples of two traces; both names keep their places.
bool Group_Switch_Traces(Type_Data& Data, std::string_view GROUP, std::string_view TRACEA, std::string_view TRACEB);

std::optional<Type_Group> Group_Delete(Type_Data& Data, std::string_view GROUP);
std::vector<std::optional<Type_Group>> Group_Delete(Type_Data& Data, const Names& GROUPS);
std::optional<Type_Trace> Trace_Delete(Type_Data& Data, std::string_view GROUP, std::string_view TRACE);
std::vector<std::optional<Type_Trace>> Trace_Delete(Type_Data& Data, std::string_view GROUP, const Names& TRACES);

// Removes all temporary traces (names beginning with "_"), keeping the order of the rest.
void Group_Cleanup(Type_Data& Data, std::string_view GROUP);
// "Time" first, "delta_Time" second (only with "Time"), then "Progress", then the rest by code point.
void Group_sortTraces(Type_Data& Data, std::string_view GROUP);

// "_" and eight digits, unused in the given data set (group); the first draw without one.
std::string Group_getTmpGroupName(const Type_Data* Data = nullptr);
std::string Trace_getTmpTraceName(const Type_Group* group = nullptr);

}  // namespace mv::data
