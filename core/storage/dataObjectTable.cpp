/*
 * Runs every schema step whose from and to both match, in list order, and stops at the first
 * failing statement.
 */
#include "core/storage/dataObjectTable.h"

bool RunSchemaSteps(std::span<ClsSchemaStep const> schema, long from, long to)
{
    for (ClsSchemaStep const& step : schema) {
        if (step.from != from || step.to != to)
            continue;
        for (char const* statement : step.statements) {
            if (!ClsDatabase::GetSingleton()->ExecuteSQL(statement))
                return false;
        }
    }
    return true;
}
