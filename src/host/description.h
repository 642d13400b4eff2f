// The host layer's tables as one JSON text, for the front ends in other languages (the
// JavaScript module, the Python package): statuses, colours, halftones, printer formats,
// source formats, the key rule and the defaults. Made from the same tables the command line
// reads, so no front end keeps a copy of its own.
#pragma once

#include <string>

namespace dedovezir::host {

std::string DescribeVocabulary();

}  // namespace dedovezir::host
