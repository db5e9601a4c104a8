/* The slots through which a model learns that it must be calculated again.
 *
 * Object's method "set_model_params" connects them, with the model as the destination. */
#ifndef ZAV_MODEL_H
#define ZAV_MODEL_H

#include <zav/types.h>

ZAVKL_BEGIN_API

/* On a parameter's ZavVarPreChanSignal: stops watching the object that it holds. */
void zav_obj_modelvarprechan_slot(zavkl_obj_t* parameter, int32_t code, void* model, void* user, void* data);

/* On its ZavVarPostChanSignal: watches the new object and marks the model dirty. */
void zav_obj_modelvarpostchan_slot(zavkl_obj_t* parameter, int32_t code, void* model, void* user, void* data);

/* On the held object's ZavObjChanSignal: marks the model dirty. */
void zav_obj_modelobjchan_slot(zavkl_obj_t* value, int32_t code, void* model, void* user, void* data);

ZAVKL_END_API

#endif
