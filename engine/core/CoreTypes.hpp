/*
 * Declares the registration entry point for core types; its body registers nothing.
 */
#pragma once
namespace eng {
void RegisterCoreTypes();
}
