/*
 * Appends entries, reporting both exhausted memory and an exceeded maximum size as EListError; a
 * failed append leaves the list unchanged.
 */
#include "platform/Strings.h"

#include <new>
#include <stdexcept>

#include "platform/Exception.h"
#include "platform/Messages.h"

void TStrings::Add(std::string text) {
    try {
        items_.push_back(std::move(text));
    } catch (const std::bad_alloc&) {
        throw EListError(SInsertLineError);
    } catch (const std::length_error&) {
        throw EListError(SInsertLineError);
    }
}
