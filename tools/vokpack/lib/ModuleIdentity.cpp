// Reading the module's resource tree, putting the new resources in, and writing it back.
#include "ModuleIdentity.h"

#include <vector>

#include "IconFile.h"
#include "PeImage.h"
#include "ResourceTree.h"
#include "SidePicture.h"

namespace vokpack {

WriterError applyIdentity(const Bytes& module, const IdentityRequest& request, Bytes& out, IdentitySizes& sizes) {
  sizes = IdentitySizes();
  std::vector<IconImage> images;
  if (request.icon)
    if (WriterError e = readIconFile(*request.icon, request.iconName, images)) return e;
  Bytes picture;
  if (request.sidePicture)
    if (WriterError e = sidePictureOf(*request.sidePicture, request.sidePictureName, picture)) return e;

  ResourceSection section;
  if (WriterError e = readResourceSection(module, section)) return e;
  ResourceTree tree;
  if (WriterError e = ResourceTree::read(section.bytes, section.address, tree)) return e;
  if (request.icon) {
    replaceIconGroup(tree, kModuleIconGroup, images);
    for (const IconImage& image : images) sizes.icon += image.data.size();
  }
  if (request.sidePicture) {
    sizes.sidePicture = picture.size();
    replaceBitmap(tree, kModuleSidePicture, std::move(picture));
  }
  if (!request.version.empty()) {
    replaceVersion(tree, request.version, request.language);
    sizes.version = tree.find(kResourceVersion, 1)->data.size();
  }
  return replaceResourceSection(module, tree.write(section.address), out);
}

}  // namespace vokpack
