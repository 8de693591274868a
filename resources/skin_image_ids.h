#pragma once
// Ids of the skin's "PNG" images and the program's icons, shared by skin_images.rc and the code.
// Sizes are those the drawing code expects; resources/make-skin-images.sh draws them.
#define IDB_SKIN_SHADOW 10005              // 210 x 143, nine-part
#define IDB_SKIN_CHECK_BOX 10003           // 240 x 17, 12 frames
#define IDB_SKIN_MESSAGE_BOX_BACKGROUND 10015  // 100 x 50, nine-part
#define IDB_SKIN_PUSH_BUTTON 10016         // 180 x 30, 4 frames, three-part
#define IDB_SKIN_INFORMATION 10018         // 50 x 50
#define IDB_SKIN_ERROR 10028               // 50 x 50
#define IDB_SKIN_WARNING 10029             // 50 x 50
#define IDB_SKIN_CLOSE_BUTTON 10019        // 88 x 22, 4 frames
#define IDB_SKIN_GLOBE 10020               // 18 x 18
#define IDB_SKIN_PICTURE 10021             // 234 x 146
#define IDB_SKIN_DIALOG_BACKGROUND 10022   // 5 x 378, nine-part (dialog and main window splits)
#define IDB_SKIN_OPTIONS_BACKGROUND 10023  // 5 x 98, nine-part
#define IDB_SKIN_LARGE_BUTTON 10025        // 824 x 36, 4 frames, three-part
#define IDB_SKIN_EXPAND_ARROW 10026        // 88 x 16, 4 frames
#define IDB_SKIN_DROP_DOWN_ARROW 10027     // 88 x 22, 4 frames
#define IDB_SKIN_PATH_FIELD 10031          // 1600 x 22, 4 frames, three-part
#define IDB_SKIN_COLLAPSE_ARROW 10032      // 88 x 16, 4 frames
#define IDB_BANNER 10101                   // 234 x 146, the main window's banner ("image")
#define IDB_POPUP_LOGO 10105               // 200 x 40, message-box logo ("poplogo")
#define IDB_POPUP_LOGO_PLAIN 10106         // 200 x 40, the message box's logo when none is named
#define IDB_PROGRESS_FILL 507              // 552 x 6
#define IDB_PROGRESS_TRACK 508             // 552 x 6
#define IDI_APPLICATION_ICON 128
#define IDI_TRAY_BLINK_A 509
#define IDI_TRAY_BLINK_B 510
