// Keeps the resource library a real archive; the embedded files arrive through the object
// library that qt_add_resources attaches to it.
namespace Zelvane {
int ResourceAnchor = 0;
}
