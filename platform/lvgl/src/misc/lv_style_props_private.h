/**
 * @file lv_style_props_private.h
 * The style properties as one list, LV_STYLE_PROP_LIST(XX) calling
 * XX(ID, name, value type, kind, flags) for each, to generate the property
 * ids, setters and getters. A header that uses it includes this file and
 * undefines LV_STYLE_PROP_LIST after use, so the list stays out of the
 * public names.
 */
#ifndef LV_STYLE_PROP_LIST

/* X(ID, name, value type, kind, flags) */
#define LV_STYLE_PROP_LIST(XX) \
    XX(WIDTH, width, int32_t, NUM, 2) \
    XX(MIN_WIDTH, min_width, int32_t, NUM, 2) \
    XX(MAX_WIDTH, max_width, int32_t, NUM, 2) \
    XX(HEIGHT, height, int32_t, NUM, 2) \
    XX(MIN_HEIGHT, min_height, int32_t, NUM, 2) \
    XX(MAX_HEIGHT, max_height, int32_t, NUM, 2) \
    XX(LENGTH, length, int32_t, NUM, 0) \
    XX(X, x, int32_t, NUM, 2) \
    XX(Y, y, int32_t, NUM, 2) \
    XX(ALIGN, align, lv_align_t, NUM, 2) \
    XX(TRANSFORM_WIDTH, transform_width, int32_t, NUM, 4) \
    XX(TRANSFORM_HEIGHT, transform_height, int32_t, NUM, 4) \
    XX(TRANSLATE_X, translate_x, int32_t, NUM, 2) \
    XX(TRANSLATE_Y, translate_y, int32_t, NUM, 2) \
    XX(TRANSFORM_SCALE_X, transform_scale_x, int32_t, NUM, 4) \
    XX(TRANSFORM_SCALE_Y, transform_scale_y, int32_t, NUM, 4) \
    XX(TRANSFORM_ROTATION, transform_rotation, int32_t, NUM, 4) \
    XX(TRANSFORM_PIVOT_X, transform_pivot_x, int32_t, NUM, 4) \
    XX(TRANSFORM_PIVOT_Y, transform_pivot_y, int32_t, NUM, 4) \
    XX(TRANSFORM_SKEW_X, transform_skew_x, int32_t, NUM, 4) \
    XX(TRANSFORM_SKEW_Y, transform_skew_y, int32_t, NUM, 4) \
    XX(PAD_TOP, pad_top, int32_t, NUM, 2) \
    XX(PAD_BOTTOM, pad_bottom, int32_t, NUM, 2) \
    XX(PAD_LEFT, pad_left, int32_t, NUM, 2) \
    XX(PAD_RIGHT, pad_right, int32_t, NUM, 2) \
    XX(PAD_ROW, pad_row, int32_t, NUM, 2) \
    XX(PAD_COLUMN, pad_column, int32_t, NUM, 2) \
    XX(MARGIN_TOP, margin_top, int32_t, NUM, 2) \
    XX(MARGIN_BOTTOM, margin_bottom, int32_t, NUM, 2) \
    XX(MARGIN_LEFT, margin_left, int32_t, NUM, 2) \
    XX(MARGIN_RIGHT, margin_right, int32_t, NUM, 2) \
    XX(BG_COLOR, bg_color, lv_color_t, COLOR, 0) \
    XX(BG_OPA, bg_opa, lv_opa_t, NUM, 0) \
    XX(BG_GRAD_COLOR, bg_grad_color, lv_color_t, COLOR, 0) \
    XX(BG_GRAD_DIR, bg_grad_dir, lv_grad_dir_t, NUM, 0) \
    XX(BG_MAIN_STOP, bg_main_stop, int32_t, NUM, 0) \
    XX(BG_GRAD_STOP, bg_grad_stop, int32_t, NUM, 0) \
    XX(BG_MAIN_OPA, bg_main_opa, lv_opa_t, NUM, 0) \
    XX(BG_GRAD_OPA, bg_grad_opa, lv_opa_t, NUM, 0) \
    XX(BG_GRAD, bg_grad, const lv_grad_dsc_t *, PTR, 0) \
    XX(BG_IMAGE_SRC, bg_image_src, const void *, PTR, 4) \
    XX(BG_IMAGE_OPA, bg_image_opa, lv_opa_t, NUM, 0) \
    XX(BG_IMAGE_RECOLOR, bg_image_recolor, lv_color_t, COLOR, 0) \
    XX(BG_IMAGE_RECOLOR_OPA, bg_image_recolor_opa, lv_opa_t, NUM, 0) \
    XX(BG_IMAGE_TILED, bg_image_tiled, bool, NUM, 0) \
    XX(BORDER_COLOR, border_color, lv_color_t, COLOR, 0) \
    XX(BORDER_OPA, border_opa, lv_opa_t, NUM, 0) \
    XX(BORDER_WIDTH, border_width, int32_t, NUM, 2) \
    XX(BORDER_SIDE, border_side, lv_border_side_t, NUM, 0) \
    XX(BORDER_POST, border_post, bool, NUM, 0) \
    XX(OUTLINE_WIDTH, outline_width, int32_t, NUM, 4) \
    XX(OUTLINE_COLOR, outline_color, lv_color_t, COLOR, 0) \
    XX(OUTLINE_OPA, outline_opa, lv_opa_t, NUM, 4) \
    XX(OUTLINE_PAD, outline_pad, int32_t, NUM, 4) \
    XX(SHADOW_WIDTH, shadow_width, int32_t, NUM, 4) \
    XX(SHADOW_OFFSET_X, shadow_offset_x, int32_t, NUM, 4) \
    XX(SHADOW_OFFSET_Y, shadow_offset_y, int32_t, NUM, 4) \
    XX(SHADOW_SPREAD, shadow_spread, int32_t, NUM, 4) \
    XX(SHADOW_COLOR, shadow_color, lv_color_t, COLOR, 0) \
    XX(SHADOW_OPA, shadow_opa, lv_opa_t, NUM, 4) \
    XX(IMAGE_OPA, image_opa, lv_opa_t, NUM, 0) \
    XX(IMAGE_RECOLOR, image_recolor, lv_color_t, COLOR, 0) \
    XX(IMAGE_RECOLOR_OPA, image_recolor_opa, lv_opa_t, NUM, 0) \
    XX(LINE_WIDTH, line_width, int32_t, NUM, 4) \
    XX(LINE_DASH_WIDTH, line_dash_width, int32_t, NUM, 0) \
    XX(LINE_DASH_GAP, line_dash_gap, int32_t, NUM, 0) \
    XX(LINE_ROUNDED, line_rounded, bool, NUM, 0) \
    XX(LINE_COLOR, line_color, lv_color_t, COLOR, 0) \
    XX(LINE_OPA, line_opa, lv_opa_t, NUM, 0) \
    XX(ARC_WIDTH, arc_width, int32_t, NUM, 4) \
    XX(ARC_ROUNDED, arc_rounded, bool, NUM, 0) \
    XX(ARC_COLOR, arc_color, lv_color_t, COLOR, 0) \
    XX(ARC_OPA, arc_opa, lv_opa_t, NUM, 0) \
    XX(ARC_IMAGE_SRC, arc_image_src, const void *, PTR, 0) \
    XX(TEXT_COLOR, text_color, lv_color_t, COLOR, 1) \
    XX(TEXT_OPA, text_opa, lv_opa_t, NUM, 1) \
    XX(TEXT_FONT, text_font, const lv_font_t *, PTR, 3) \
    XX(TEXT_LETTER_SPACE, text_letter_space, int32_t, NUM, 3) \
    XX(TEXT_LINE_SPACE, text_line_space, int32_t, NUM, 3) \
    XX(TEXT_DECOR, text_decor, lv_text_decor_t, NUM, 1) \
    XX(TEXT_ALIGN, text_align, lv_text_align_t, NUM, 3) \
    XX(RADIUS, radius, int32_t, NUM, 0) \
    XX(CLIP_CORNER, clip_corner, bool, NUM, 0) \
    XX(OPA, opa, lv_opa_t, NUM, 0) \
    XX(OPA_LAYERED, opa_layered, lv_opa_t, NUM, 0) \
    XX(COLOR_FILTER_DSC, color_filter_dsc, const lv_color_filter_dsc_t *, PTR, 0) \
    XX(COLOR_FILTER_OPA, color_filter_opa, lv_opa_t, NUM, 0) \
    XX(ANIM, anim, const lv_anim_t *, PTR, 0) \
    XX(ANIM_DURATION, anim_duration, uint32_t, NUM, 0) \
    XX(TRANSITION, transition, const lv_style_transition_dsc_t *, PTR, 0) \
    XX(BLEND_MODE, blend_mode, lv_blend_mode_t, NUM, 0) \
    XX(LAYOUT, layout, uint16_t, NUM, 2) \
    XX(BASE_DIR, base_dir, lv_base_dir_t, NUM, 3) \
    XX(BITMAP_MASK_SRC, bitmap_mask_src, const void *, PTR, 0) \
    XX(ROTARY_SENSITIVITY, rotary_sensitivity, uint32_t, NUM, 0) \
    XX(FLEX_FLOW, flex_flow, lv_flex_flow_t, NUM, 2) \
    XX(FLEX_MAIN_PLACE, flex_main_place, lv_flex_align_t, NUM, 2) \
    XX(FLEX_CROSS_PLACE, flex_cross_place, lv_flex_align_t, NUM, 2) \
    XX(FLEX_TRACK_PLACE, flex_track_place, lv_flex_align_t, NUM, 2) \
    XX(FLEX_GROW, flex_grow, uint8_t, NUM, 2)

#endif
