#pragma once

// Registered in the dependency container at each build of the root; it has no members of its own
// and nothing looks it up.
class LoginController {};
