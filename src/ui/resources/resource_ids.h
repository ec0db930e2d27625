#pragma once
// Resource identifiers shared by the resource script and the program.

// The program's icon. The lowest identifier, so the shell shows it for the file.
#define QS_PROGRAM_ICON_ID 1

// The pages' pictures.
#define QS_SIDE_PICTURE_ID 2
#define QS_HEADER_PICTURE_ID 3
#define QS_NEXT_IMAGE_ID 4
#define QS_CANCEL_IMAGE_ID 5
#define QS_BROWSE_IMAGE_ID 6

#ifdef __cplusplus
namespace qs {
inline constexpr int kProgramIconId = QS_PROGRAM_ICON_ID;
inline constexpr int kSidePictureId = QS_SIDE_PICTURE_ID;
inline constexpr int kHeaderPictureId = QS_HEADER_PICTURE_ID;
inline constexpr int kNextImageId = QS_NEXT_IMAGE_ID;
inline constexpr int kCancelImageId = QS_CANCEL_IMAGE_ID;
inline constexpr int kBrowseImageId = QS_BROWSE_IMAGE_ID;
}  // namespace qs
#endif
