#include "toolkit/ComponentExtension.hpp"
